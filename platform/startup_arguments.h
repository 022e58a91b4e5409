// The command line the program was started with (without the program name).
#pragma once

#include <QString>
#include <QStringList>

void SetStartupArguments(const QStringList& arguments);
// Every argument the program was started with, in order.
const QStringList& StartupArguments();
// The first argument, or an empty string.
QString FirstStartupArgument();
// "-silent" as first argument: the main window stays hidden, with no
// taskbar entry.
bool SilentStart();
