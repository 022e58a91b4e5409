// The rules of the main window's picture traffic that need no window: what
// the first command-line argument asks for, what kind of picture a download
// holds, and the names proposed when saving.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr const char* DefaultPictureName = "Vellumine image";
// The filter of the picture open dialog, shared by the brush loads.
inline constexpr const char* PictureOpenFilter = "Image files (*.bmp, *.jpg, *.jpeg, *.png)|*.BMP;*.JPG;*.JPEG;*.PNG";

enum class TStartupArgument { None, Silent, Download, Picture, ParameterFile, Script, Ignored };

// Only "http://" (any case) downloads; .jpg/.jpeg/.bmp/.png load; .vlp is a
// parameter file; .vls a script; "-silent" hides the program; anything else
// is no file by its name (the start-up still looks into it).
TStartupArgument ClassifyStartupArgument(std::string_view argument);

enum class TPictureKind { Bmp, Gif, Png, Jpeg };

// The kind a downloaded picture's first bytes announce, or nothing
// ("Unrecognized file format!").
std::optional<TPictureKind> SniffPictureKind(std::span<const uint8_t> bytes);
inline constexpr const char* UnrecognizedFormatMessage = "Unrecognized file format!";

// The extension of a file name, dot included, lower case; empty when none.
std::string LowerExtension(std::string_view name);

// The file name the save dialog proposes. Parts taken from the source name
// and the effect name lose path separators and control characters.
std::string ProposedSaveName(std::string_view sourceName, bool saveParametersInFilename, std::string_view effectName,
                             const std::array<int, 5>& sliderValues);

// The name proposed when saving the half-finished result.
std::string ProposedInProgressName(int progressPosition, std::string_view sourceName);

// The chosen name with the extension a save adds: ".jpg" unless the name
// already ends in ".jpg" (so "photo.jpeg" becomes "photo.jpeg.jpg"), ".png"
// likewise; a BMP name gets ".bmp" only when it has no extension at all.
std::string WithSaveExtension(std::string_view chosenName, TPictureKind kind);

// Removes path separators and control characters.
std::string SafeNamePart(std::string_view part);
