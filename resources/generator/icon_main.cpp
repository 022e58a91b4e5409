// Writes the program's icon in the desktop's standard sizes:
// <folder>/<size>x<size>/apps/vellumine.png.
// Usage: vellumine_icon_generator <output folder>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "imageio/picture_codec.h"
#include "resources/generator/program_icon.h"

// Writes one PNG per size under <folder>/NxN/apps, creating folders as needed. A wrong argument
// count exits with 2. Any exception stops the loop, leaving the sizes already written, and exits
// with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  try {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const std::string sized = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path folder = std::filesystem::path(argv[1]) / sized / "apps";
      std::filesystem::create_directories(folder);
      WriteFileBytes((folder / "vellumine.png").string(), EncodePng(gen::ProgramIcon(size)));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
