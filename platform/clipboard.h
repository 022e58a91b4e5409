// The system clipboard's pictures as Bitmap24.
#pragma once

#include <optional>

#include "imaging/core/bitmap24.h"

// The clipboard's picture, laid over white where it is transparent; nothing
// when the clipboard holds none. A picture past the layer's limits or the
// memory budget raises PictureFileError.
std::optional<Bitmap24> ClipboardPicture();
void PutPictureOnClipboard(const Bitmap24& picture);
