/*
 * SetDesktopWallpaper matches the desktop list against known names, builds the settings-tool calls
 * for the first match and passes them to the given runner, so tests can record calls instead of
 * starting programs. RunAll runs them in order and stops at the first nonzero exit; XFCE first
 * lists its properties to know what to set. RunProgram is the runner that starts real programs
 * through QProcess.
 */
#include "platform/wallpaper.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A whole entry, case ignored: "ubuntu:GNOME" becomes ":ubuntu:gnome:", which holds ":gnome:",
// while "gnome-flashback" does not; name itself must be lower case.
bool Names(std::string_view desktop, std::string_view name) {
  const std::string list = ":" + Lower(desktop) + ":";
  return list.find(":" + std::string(name) + ":") != std::string::npos;
}

std::string FileUri(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString();
}

TWallpaperResult RunAll(const std::vector<TProgramCall>& calls, const ProgramRunner& run) {
  for (const TProgramCall& call : calls) {
    const TProgramOutcome outcome = run(call);
    // The first failing call stops the rest; -1 is reported as a failed start, any other code as a
    // failure.
    if (outcome.ExitCode != 0)
      return {TWallpaperOutcome::Failed, "The wallpaper could not be set: " + call.Program +
                                             (outcome.ExitCode < 0 ? " could not be started" : " failed")};
  }
  return {TWallpaperOutcome::Set, {}};
}

TWallpaperResult SetXfce(const std::string& path, const ProgramRunner& run) {
  // Every monitor and workspace keeps its own picture; set them all.
  const TProgramOutcome list = run({"xfconf-query", {"-c", "xfce4-desktop", "-l"}});
  if (list.ExitCode != 0) return {TWallpaperOutcome::Failed, "The wallpaper could not be set: xfconf-query failed"};
  std::vector<TProgramCall> calls;
  std::istringstream lines(list.Output);
  for (std::string property; std::getline(lines, property);) {
    // Lines may end in CR LF; the CR would spoil the suffix test.
    if (!property.empty() && property.back() == '\r') property.pop_back();
    const std::string suffix = "/last-image";
    // Each property ending in /last-image, such as
    // "/backdrop/screen0/monitor0/workspace0/last-image", gets the path and its sibling
    // ".../workspace0/image-style" set, with -n creating the style if missing.
    if (property.size() > suffix.size() && property.compare(property.size() - suffix.size(), suffix.size(), suffix) == 0) {
      calls.push_back({"xfconf-query", {"-c", "xfce4-desktop", "-p", property, "-s", path}});
      const std::string style = property.substr(0, property.size() - suffix.size()) + "/image-style";
      calls.push_back({"xfconf-query", {"-c", "xfce4-desktop", "-p", style, "-n", "-t", "int", "-s", "3"}});
    }
  }
  // With no such property, the first monitor's first workspace property is created with -n and
  // set.
  if (calls.empty())
    calls.push_back({"xfconf-query",
                     {"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image", "-n", "-t",
                      "string", "-s", path}});
  return RunAll(calls, run);
}

}  // namespace

std::string CurrentDesktopName() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop ? desktop : "";
}

std::string JavaScriptString(std::string_view text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

TWallpaperResult SetDesktopWallpaper(const std::string& path, std::string_view desktop, const ProgramRunner& run) {
  const std::string uri = FileUri(path);
  // The first match wins: "gnome:kde" takes the GNOME path.
  if (Names(desktop, "gnome") || Names(desktop, "unity") || Names(desktop, "budgie") || Names(desktop, "pantheon"))
    return RunAll({{"gsettings", {"set", "org.gnome.desktop.background", "picture-uri", uri}},
                   {"gsettings", {"set", "org.gnome.desktop.background", "picture-uri-dark", uri}},
                   {"gsettings", {"set", "org.gnome.desktop.background", "picture-options", "stretched"}}},
                  run);
  if (Names(desktop, "x-cinnamon") || Names(desktop, "cinnamon"))
    return RunAll({{"gsettings", {"set", "org.cinnamon.desktop.background", "picture-uri", uri}},
                   {"gsettings", {"set", "org.cinnamon.desktop.background", "picture-options", "stretched"}}},
                  run);
  if (Names(desktop, "mate"))
    return RunAll({{"gsettings", {"set", "org.mate.background", "picture-filename", path}},
                   {"gsettings", {"set", "org.mate.background", "picture-options", "stretched"}}},
                  run);
  if (Names(desktop, "kde")) {
    // The URI goes in through JavaScriptString, so a quote or backslash in it cannot end the
    // script's literal.
    const std::string script =
        "for (const d of desktops()) { d.wallpaperPlugin = \"org.kde.image\"; "
        "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]; "
        "d.writeConfig(\"Image\", " + JavaScriptString(uri) + "); d.writeConfig(\"FillMode\", 0); }";
    return RunAll({{"dbus-send",
                    {"--session", "--type=method_call", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                     "org.kde.PlasmaShell.evaluateScript", "string:" + script}}},
                  run);
  }
  if (Names(desktop, "xfce")) return SetXfce(path, run);
  // The desktop's name is added only when the list is not empty.
  return {TWallpaperOutcome::Unsupported,
          "Setting the wallpaper is not supported on this desktop" +
              (desktop.empty() ? std::string() : " (" + std::string(desktop) + ")") +
              ". The picture was saved as " + path + "."};
}

TProgramOutcome RunProgram(const TProgramCall& call) {
  QProcess process;
  QStringList arguments;
  for (const std::string& a : call.Arguments) arguments << QString::fromStdString(a);
  // Merged channels, so Output holds standard error too.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QString::fromStdString(call.Program), arguments);
  // A program that does not start in 5 s returns the default outcome, ExitCode -1.
  if (!process.waitForStarted(5000)) return {};
  if (!process.waitForFinished(10000)) {
    // Past 10 s it is killed and given 1 s to end; the outcome is -1 as well.
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  TProgramOutcome outcome;
  // A crash gives -1 as well, since the exit code means nothing then.
  outcome.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  outcome.Output = process.readAll().toStdString();
  return outcome;
}
