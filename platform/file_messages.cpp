/*
 * Builds the sentences the program shows about the user's files, and wraps reading, writing and
 * the writability check so that any std::exception from the file layer comes out as a
 * UserFileError carrying one of them. Each sentence names the file through QuotedFileName.
 * ReadFailureMessage and WriteFailureMessage choose the sentence by the failure's type, from the
 * most specific cases down to a general "Cannot read" or "Cannot write" with the system's reason.
 * A failure that is already a UserFileError keeps its own text.
 */
#include "platform/file_messages.h"

#include <system_error>

#include "imageio/atomic_file.h"
#include "platform/text_lines.h"

namespace fs = std::filesystem;

namespace {

// Whole sentences, so that each language can word them its own way.
const char* NotOfKind(TUserFileKind kind) {
  // The return after the switch answers for any value outside the four kinds.
  switch (kind) {
    case TUserFileKind::Picture: return " is not a picture file.";
    case TUserFileKind::ParameterFile: return " is not a parameter file.";
    case TUserFileKind::Script: return " is not a script file.";
    case TUserFileKind::Settings: return " is not a settings file.";
  }
  return " is not a file.";
}

std::string Reason(const std::exception& failure) {
  // For a system_error only the code's message is used, without the extra text that what() may
  // add.
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure)) return system->code().message();
  return failure.what();
}

// The first folder on the way to path that does not exist; empty when
// every one does.
std::string MissingFolderOf(std::string_view path) {
  std::error_code ec;
  // Only the folders matter: for /a/b/c.png the walk checks /, then /a, then /a/b. When absolute()
  // fails, no folder is named.
  const fs::path folder = fs::absolute(fs::path(std::string(path)), ec).parent_path();
  if (ec) return {};
  fs::path walked;
  for (const fs::path& part : folder) {
    walked /= part;
    // The first prefix that does not exist is the one named. An error from exists() also reads as
    // missing.
    if (!fs::exists(walked, ec)) return walked.string();
  }
  return {};
}

}  // namespace

std::string QuotedFileName(std::string_view path) {
  const std::string name = fs::path(std::string(path)).filename().string();
  // A path that ends in a separator has no file name, so the whole path is quoted instead.
  return QuotedForMessage(name.empty() ? path : std::string_view(name), 80);
}

std::string EmptyFileMessage(std::string_view path) { return "The file " + QuotedFileName(path) + " is empty."; }

std::string NoParametersMessage(std::string_view path) { return QuotedFileName(path) + " holds no parameters."; }

std::string ReadOnlyMessage(std::string_view path) { return QuotedFileName(path) + " is read-only."; }

std::string ReadFailureMessage(const std::exception& failure, std::string_view path, TUserFileKind kind) {
  // This is tested first, so that a folder or a file of the wrong kind gets its own sentence
  // instead of the general one.
  if (const auto* special = dynamic_cast<const NotAFileError*>(&failure))
    return QuotedFileName(path) + (special->IsFolder() ? " is a folder." : NotOfKind(kind));
  if (dynamic_cast<const UserFileError*>(&failure)) return failure.what();
  return "Cannot read " + QuotedFileName(path) + ": " + Reason(failure) + ".";
}

std::string WriteFailureMessage(const std::exception& failure, std::string_view path) {
  if (dynamic_cast<const ReadOnlyFileError*>(&failure)) return ReadOnlyMessage(path);
  if (const auto* special = dynamic_cast<const NotAFileError*>(&failure))
    return QuotedFileName(path) + (special->IsFolder() ? " is a folder." : " is not a file that can be written.");
  if (dynamic_cast<const UserFileError*>(&failure)) return failure.what();
  // Only a "no such file or directory" error looks for a missing folder. When every folder exists,
  // the general sentence below follows.
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure);
      system && system->code() == std::errc::no_such_file_or_directory)
    if (const std::string missing = MissingFolderOf(path); !missing.empty())
      return "Cannot write " + QuotedFileName(path) + ": the folder " + QuotedForMessage(missing, 200) +
             " does not exist.";
  return "Cannot write " + QuotedFileName(path) + ": " + Reason(failure) + ".";
}

// Every failure of ReadWholeFile is rethrown with a message from ReadFailureMessage, so callers
// only need to catch UserFileError.
std::vector<uint8_t> ReadUserFile(const std::string& path, TUserFileKind kind) {
  try {
    return ReadWholeFile(path);
  } catch (const std::exception& e) {
    throw UserFileError(ReadFailureMessage(e, path, kind));
  }
}

void WriteUserFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    WriteFileAtomically(path, std::span<const uint8_t>(bytes));
  } catch (const std::exception& e) {
    throw UserFileError(WriteFailureMessage(e, path));
  }
}

void WriteUserFile(const std::string& path, const std::string& text) {
  try {
    WriteFileAtomically(path, text);
  } catch (const std::exception& e) {
    throw UserFileError(WriteFailureMessage(e, path));
  }
}

// Uses the same message mapping as WriteUserFile, so a check and a later write report the same
// target in the same words.
void CheckUserFileWritable(const std::string& path) {
  try {
    CheckWritableTarget(path);
  } catch (const std::exception& e) {
    throw UserFileError(WriteFailureMessage(e, path));
  }
}
