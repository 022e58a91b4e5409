// The settings reader on any text: it never throws, and what it read is
// read back the same after writing.
#include <string_view>

#include "mainwindow/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TSettings settings = ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  const TSettings again = ParseSettings(FormatSettings(settings));
  if (FormatSettings(again) != FormatSettings(settings)) __builtin_trap();
  return 0;
}
