// Setting a picture as the desktop wallpaper through the desktop's own
// settings: GNOME, Cinnamon and MATE through gsettings, KDE Plasma through its
// D-Bus scripting call, XFCE through xfconf. Programs are started with
// argument lists, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TProgramCall {
  std::string Program;
  std::vector<std::string> Arguments;
  bool operator==(const TProgramCall&) const = default;
};

struct TProgramOutcome {
  int ExitCode = -1;  // -1: the program could not be started
  std::string Output;
};

using ProgramRunner = std::function<TProgramOutcome(const TProgramCall&)>;

enum class TWallpaperOutcome { Set, Unsupported, Failed };

struct TWallpaperResult {
  TWallpaperOutcome Outcome = TWallpaperOutcome::Failed;
  std::string Message;  // for the message box when not Set
};

// The desktop named by XDG_CURRENT_DESKTOP (a colon-separated list).
std::string CurrentDesktopName();

// Sets path (absolute) as the wallpaper, stretched over the screen.
TWallpaperResult SetDesktopWallpaper(const std::string& path, std::string_view desktop, const ProgramRunner& run);

// Starts the program and waits for it (at most 10 s), collecting its output.
TProgramOutcome RunProgram(const TProgramCall& call);

// A text as a JavaScript string literal, quotes included.
std::string JavaScriptString(std::string_view text);
