// Reading and writing the user's files. A read opens only a regular file,
// checked before any byte is read, so a folder, a FIFO or a device never
// blocks or floods the program. A write never leaves a half-written file in
// place of a good one: the bytes go to an unnamed temporary in the target's
// folder (a hidden named one where the file system has none), are flushed,
// and replace the target in one rename, after which the folder is flushed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

// A path that names a folder, a FIFO, a device or a socket where a file
// was expected.
class NotAFileError : public std::system_error {
 public:
  NotAFileError(const std::filesystem::path& path, bool folder);
  bool IsFolder() const { return folder_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool folder_;
};

// An existing file that the user may not write (as a direct write would
// find it), although its folder may allow replacing it.
class ReadOnlyFileError : public std::system_error {
 public:
  explicit ReadOnlyFileError(const std::filesystem::path& path);
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes bytes to target atomically. A symbolic link is written through to
// the file it points at; an existing file's permission bits are kept. A
// target that is not a regular file raises NotAFileError, one the user may
// not write ReadOnlyFileError. Throws std::system_error on any failure,
// leaving the target as it was and no temporary behind.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, const std::string& text);

// Throws what WriteFileAtomically would for a target that exists and is not
// a regular file or may not be written; nothing otherwise. For asking
// before a question whether the answer could be acted on.
void CheckWritableTarget(const std::filesystem::path& target);

// The prefix and marker of the hidden temporaries used where the file
// system has no unnamed ones; a save into a folder removes the ones a crash
// left there.
inline constexpr const char* AtomicTemporaryMarker = ".vellumine-tmp-";

// The size of a regular file, looked at without opening it; throws
// NotAFileError for anything else and std::system_error when it is missing.
uintmax_t RegularFileSize(const std::filesystem::path& path);

// Reads a whole regular file; throws NotAFileError for anything else and
// std::system_error when it cannot be opened or read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);
