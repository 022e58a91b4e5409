// The C++ source that embeds written picture files in the program: each
// file is pulled in whole by the assembler, and a function lists them by
// name.
#pragma once

#include <string>
#include <vector>

namespace gen {

// Writes folder/sourceName (through a temporary name, so a failed run
// leaves no half file) defining `std::span<const BuiltInPictureEntry>
// functionName()` over folder/fileNames[i], in that order. symbolPrefix
// keeps the assembler symbols of two embeddings apart.
void WriteEmbeddingSource(const std::string& folder, const std::string& sourceName, const std::string& symbolPrefix,
                          const std::string& functionName, const std::vector<std::string>& fileNames);

}  // namespace gen
