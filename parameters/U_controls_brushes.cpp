// The extra controls of single effects: the doubled brush sizes, the
// custom brush and the 3D paint brush read from files, and the manual
// brush switch.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <cstring>

#include "imageio/picture_codec.h"
#include "languages/U_Repository.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/picture_files.h"
#include "parameters/U_controls.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/pump.h"
#include "platform/text_lines.h"

namespace {

// Reads a brush picture, its format chosen by the extension as the brush
// loads do; a square brush's declared size is checked before any pixel is
// decoded or the white square allocated.
template <typename Decoded>
Decoded ReadBrushPicture(const QString& path, bool squareBrush, Decoded (*png)(PictureBytes),
                         Decoded (*other)(PictureBytes), Decoded (*jpeg)(PictureBytes)) {
  // The extension, lowered, picks both the header reader and the decoder, so "PHOTO.JPG" goes the
  // JPEG way; any extension other than jpg, jpeg or png goes to the other decoder, whatever the
  // bytes hold.
  const QString ext = QFileInfo(path).suffix().toLower();
  const std::vector<uint8_t> bytes = ReadUserFile(path.toStdString(), TUserFileKind::Picture);
  // An empty file stops here with its own message, before any header is read.
  if (bytes.empty()) throw UserFileError(EmptyFileMessage(path.toStdString()));
  // -1 means no header gave a size; the square-brush check below is then skipped and the decoder
  // alone judges the file.
  int w = -1, h = -1;
  if (ext == "jpg" || ext == "jpeg") {
    const JpegInfo info = ReadJpegInfo(bytes);
    w = info.Width, h = info.Height;
  } else if (ext == "png") {
    const PngInfo info = ReadPngInfo(bytes);
    w = info.Width, h = info.Height;
  } else if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    int32_t bw, bh;
    std::memcpy(&bw, bytes.data() + 18, 4);
    std::memcpy(&bh, bytes.data() + 22, 4);
    // A negative BMP height marks a top-down picture, so only its magnitude counts: a stored -64
    // gives h = 64.
    w = bw, h = bh < 0 ? -bh : bh;
  }
  std::string why;
  // Only square brushes are checked, and only when a header gave a width; a rejected size throws
  // before any decoding or allocation.
  if (squareBrush && w >= 0 && !CustomBrushSizeAcceptable(w, h, &why)) throw PictureFileError(why);
  if (ext == "jpg" || ext == "jpeg") return jpeg(bytes);
  if (ext == "png") return png(bytes);
  return other(bytes);
}

template <typename Decoded>
Decoded ReadNamedBrushPicture(const QString& path, bool squareBrush, Decoded (*png)(PictureBytes),
                              Decoded (*other)(PictureBytes), Decoded (*jpeg)(PictureBytes)) {
  const std::string name = QFileInfo(path).fileName().toStdString();
  // A picture error is thrown again with the file name added to its message; other exceptions pass
  // through as they are.
  try {
    return ReadBrushPicture(path, squareBrush, png, other, jpeg);
  } catch (const PictureFileError& e) {
    throw PictureFileError(NamedPictureMessage(e.what(), name));
  }
}

// These wrappers give DecodeJpeg and DecodePictureRgba the PictureBytes signature that the
// readers' function pointers take.
Bitmap24 DecodeJpegBytes(PictureBytes b) { return DecodeJpeg(b); }
Bitmap32 DecodeRgba(PictureBytes b) { return DecodePictureRgba(b); }

}  // namespace

// --- Extra controls of single effects ---------------------------------------------------------

void TForm4::CheckBox6Click() {
  Go_Button->setFocus();
  ArmPreview(PreviewDelay::DoubleSizeBox);
}

void TForm4::CheckBox8MouseUp() { ArmPreview(PreviewDelay::DoubleSizeBox); }

void TForm4::spSkinButton1Click() {
  // The window is hidden for the dialog; ShowAgain shows it again on every way out, a cancel, a
  // caught error or an exception.
  hide();
  // The window comes back whatever happens below.
  struct ShowAgain {
    TForm4* form;
    ~ShowAgain() { form->show(); }
  } showAgain{this};
  QString folder;
  // The brush folder is offered only when it is set and exists; otherwise the dialog gets an empty
  // folder.
  if (Form1 && !Form1->BrushFolder.isEmpty() && QDir(Form1->BrushFolder).exists()) folder = Form1->BrushFolder;
  // Running work is told to stop and pending events are processed before the dialog opens.
  SetAbort();
  Pump::PumpEvents();
  const QString path = ChooseFile(false, PictureOpenFilter, QString(), folder);
  if (path.isEmpty()) return;
  try {
    // true turns on the square-size check; any file that is neither PNG nor JPEG is decoded by Qt.
    const Bitmap24 picture = ReadNamedBrushPicture<Bitmap24>(path, true, DecodePng, DecodeWithQt, DecodeJpegBytes);
    Bitmap24 square = CustomBrushSquare(picture);
    if (Repository) Repository->CustomBrush = std::move(square);
  } catch (const std::exception& e) {
    // Any failure shows its message and leaves CheckBox5, the preview and the remembered folder as
    // they were.
    Dialogs::ShowError(e.what());
    return;
  }
  CheckBox5->setChecked(true);
  ArmPreview(PreviewDelay::CustomBrush);
  // The folder is remembered only after a brush has loaded.
  if (Form1) Form1->BrushFolder = QFileInfo(path).absolutePath();
}

void TForm4::spSkinButton2Click() {
  SetAbort();
  Pump::PumpEvents();
  // Only a custom brush in use is switched off and the preview re-armed; otherwise the click just
  // stops running work.
  if (CheckBox5->isChecked()) {
    CheckBox5->setChecked(false);
    ArmPreview(PreviewDelay::CustomBrush);
  }
}

void TForm4::Button6Click() {
  const QString path = ChooseFile(false, TransparentPngFilter, QString(), Form1 ? Form1->BrushFolder : QString());
  if (path.isEmpty()) return;
  try {
    // false: the 3D brush has no square-size check, and every non-PNG extension decodes with
    // DecodePictureRgba.
    Bitmap32 brush = ReadNamedBrushPicture<Bitmap32>(path, false, DecodePngRgba, DecodeRgba, DecodeRgba);
    if (Repository) Repository->PaintBrush3D = std::move(brush);
  } catch (const std::exception& e) {
    Dialogs::ShowError(e.what());
    return;
  }
  ArmPreview(PreviewDelay::Brush3D);
}

void TForm4::Button4Click() {
  // Flips the main window's brush mode; nothing happens without Form1.
  if (Form1) Form1->SetBrushMode(!Form1->BrushMode);
}

void TForm4::Button7Click() {
  // The preview is re-armed even when there is no Repository to restore.
  if (Repository) Repository->RestoreStandardPaintBrush3D();
  ArmPreview(PreviewDelay::Brush3D);
}
