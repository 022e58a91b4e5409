/*
 * Keeps the program's arguments in one function-local list, which is set at start and read by the
 * queries. SilentStart needs "-silent" exactly, as the first argument.
 */
#include "platform/startup_arguments.h"

namespace {
QStringList& Arguments() {
  static QStringList arguments;
  return arguments;
}
}  // namespace

void SetStartupArguments(const QStringList& arguments) { Arguments() = arguments; }
const QStringList& StartupArguments() { return Arguments(); }
QString FirstStartupArgument() { return Arguments().isEmpty() ? QString() : Arguments().front(); }
bool SilentStart() { return FirstStartupArgument() == QLatin1String("-silent"); }
