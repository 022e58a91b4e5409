#include "resources/generator/embedding.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace gen {

void WriteEmbeddingSource(const std::string& folder, const std::string& sourceName, const std::string& symbolPrefix,
                          const std::string& functionName, const std::vector<std::string>& fileNames) {
  const std::string part = folder + "/" + sourceName + ".part";
  std::ofstream out(part);
  out << "// Made by the picture generator; do not edit.\n#include \"resources/builtin_pictures.h\"\n\n";
  for (size_t i = 0; i < fileNames.size(); ++i) {
    const std::string sym = symbolPrefix + std::to_string(i);
    out << "__asm__(\".section .rodata\\n.balign 16\\n.global " << sym << "\\n.hidden " << sym << "\\n" << sym
        << ":\\n.incbin \\\"" << folder << "/" << fileNames[i] << "\\\"\\n.global " << sym << "_end\\n.hidden "
        << sym << "_end\\n" << sym << "_end:\\n.previous\\n\");\n";
    out << "extern \"C\" const uint8_t " << sym << "[], " << sym << "_end[];\n";
  }
  out << "\nnamespace {\nconst BuiltInPictureEntry kEntries[] = {\n";
  for (size_t i = 0; i < fileNames.size(); ++i) {
    const std::string sym = symbolPrefix + std::to_string(i);
    out << "    {\"" << fileNames[i] << "\", " << sym << ", " << sym << "_end},\n";
  }
  if (fileNames.empty()) out << "    {nullptr, nullptr, nullptr},\n";
  out << "};\n}  // namespace\n\nstd::span<const BuiltInPictureEntry> " << functionName << "() { return "
      << (fileNames.empty() ? "{}" : "kEntries") << "; }\n";
  out.close();
  if (!out) throw std::runtime_error("Cannot write the embedding source " + sourceName);
  std::rename(part.c_str(), (folder + "/" + sourceName).c_str());
}

}  // namespace gen
