// Writing a file so that a failure never leaves a half-written file in place
// of a good one: the bytes go to a temporary beside the target, which then
// replaces it in one rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Writes bytes to target atomically. A symbolic link is written through to
// the file it points at; an existing file's permission bits are kept.
// Throws std::system_error on failure, leaving the target as it was.
void WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);
void WriteFileAtomically(const std::filesystem::path& target, const std::string& text);

// Reads a whole file; throws std::system_error when it cannot be opened or read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);
