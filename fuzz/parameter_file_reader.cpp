// The start-up parameter-file reader on any text: a reading or a message,
// never an exception, and never more groups than the effect list has.
#include <string_view>

#include "parameters/startup_parameter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TStartupParameterReading reading =
      ParseStartupParameterFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reading.Ok && reading.Message.empty()) __builtin_trap();
  if (static_cast<int>(reading.Groups.size()) > StartupParameterGroupLimit) __builtin_trap();
  return 0;
}
