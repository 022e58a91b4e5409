// What the program says about the user's files, all in one place: every
// message names the file the same way, by its name in quotes (through
// QuotedForMessage). Reading and writing through these functions turns
// every failure into a UserFileError carrying such a message.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class UserFileError : public std::runtime_error {
 public:
  explicit UserFileError(const std::string& what) : std::runtime_error(what) {}
};

// What the user meant the file to be, for "... is not a picture file".
enum class TUserFileKind { Picture, ParameterFile, Script, Settings };

// The file's name without its folder, in double quotes.
std::string QuotedFileName(std::string_view path);

std::string EmptyFileMessage(std::string_view path);
std::string NoParametersMessage(std::string_view path);
std::string ReadOnlyMessage(std::string_view path);
// The message for a failure of reading path (a folder, a FIFO, a missing or
// unreadable file).
std::string ReadFailureMessage(const std::exception& failure, std::string_view path, TUserFileKind kind);
// The message for a failure of writing path (read-only, a folder, disk full,
// a folder on the way that does not exist, which it names).
std::string WriteFailureMessage(const std::exception& failure, std::string_view path);

// A whole regular file, or a UserFileError saying why not.
std::vector<uint8_t> ReadUserFile(const std::string& path, TUserFileKind kind);
// Writes atomically, or raises a UserFileError saying why not.
void WriteUserFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteUserFile(const std::string& path, const std::string& text);
// Raises the UserFileError that writing path would give for a target that
// exists and may not be written; nothing otherwise.
void CheckUserFileWritable(const std::string& path);
