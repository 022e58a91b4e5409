#include "mainwindow/settings_apply.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "imageio/atomic_file.h"
#include "languages/message_texts.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/guard.h"
#include "platform/text_lines.h"
#include "mainwindow/U_About.h"
#include "mainwindow/U_Main.h"
#include "tools/U_controls2.h"
#include "tools/U_text.h"

void ApplyMainWindowSettings(TForm1& form, const TSettings& s) {
  form.SkinNumber = s.SkinNumber;
  form.LanguageName = QString::fromStdString(s.LanguageName);
  form.OpenFolder = QString::fromStdString(s.OpenFolder);
  form.BrushFolder = QString::fromStdString(s.BrushFolder);
  form.AutoUpdateCheck = s.AutoUpdateCheck;
  form.SaveParametersInFilename = s.SaveParametersInFilename;
}

TSettings CollectMainWindowSettings(const TForm1& form, TSettings s, const TWindowBounds& bounds, bool maximized) {
  s.SkinNumber = form.SkinNumber == 1 || form.SkinNumber == 2 ? form.SkinNumber : 3;
  s.HasWindowBounds = true;
  if (maximized) {
    s.WindowLeft = s.WindowTop = 0;
    s.WindowWidth = s.WindowHeight = -1;
  } else {
    s.WindowLeft = bounds.Left;
    s.WindowTop = bounds.Top;
    s.WindowWidth = bounds.Width;
    s.WindowHeight = bounds.Height;
  }
  s.LanguageName = form.LanguageName.toStdString();
  s.OpenFolder = form.OpenFolder.toStdString();
  s.BrushFolder = form.BrushFolder.toStdString();
  s.AutoUpdateCheck = form.AutoUpdateCheck;
  s.SaveParametersInFilename = form.SaveParametersInFilename;
  return s;
}

TWindowBounds SavedWindowBounds(const TSettings& s, TWindowBounds current) {
  if (!s.HasWindowBounds) return current;
  if (s.WindowWidth == -1) return {s.WindowLeft, s.WindowTop, -1, -1};
  // A size no window could be used at (zero, negative, a bar without panes)
  // is a damaged file: the default bounds, rather than a window to rescue.
  if (s.WindowWidth < MainWindowMinWidth || (s.WindowHeight != -1 && s.WindowHeight < UsableWindowMinHeight))
    return current;
  return {s.WindowLeft, s.WindowTop, s.WindowWidth, s.WindowHeight == -1 ? current.Height : s.WindowHeight};
}

// --- The main window's two moments --------------------------------------------

QString TForm1::ResolvedSettingsPath() const {
  if (!SettingsPath.isEmpty()) return SettingsPath;
  return QString::fromStdString(UserSettingsPath().string());
}

void TForm1::LoadIniFile(TWindowBounds& bounds) {
  Settings = TSettings{};
  const std::filesystem::path path =
      SettingsPath.isEmpty() ? SettingsPathToRead(QCoreApplication::applicationDirPath().toStdString())
                             : std::filesystem::path(SettingsPath.toStdString());
  std::error_code ec;
  if (!path.empty() && std::filesystem::exists(path, ec)) {
    try {
      const std::vector<uint8_t> bytes = ReadWholeFile(path);
      Settings = ParseSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
      // An unreadable file counts as none.
    }
  }
  ApplyMainWindowSettings(*this, Settings);
  bounds = SavedWindowBounds(Settings, bounds);
  WindowSettings.ApplyAll(Settings);
  WriteStatusText(SourceName);
}

void TForm1::FormClose() {
  SetAbortRendering(true);
  // The frames window's activation puts the remembered style into its list.
  if (Form5) Form5->FormActivate();
  WindowSettings.CollectAll(Settings);
  // What the first idle moment restores: the frame's corner, the client's size.
  const TSettings out = CollectMainWindowSettings(*this, Settings, {x(), y(), width(), height()}, isMaximized());
  // The old file survives a failed write, which is said once, here.
  const std::string path = ResolvedSettingsPath().toStdString();
  try {
    if (path.empty()) throw std::runtime_error(MessageText("ReasonNoHomeFolder"));
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    WriteFileAtomically(path, FormatSettings(out));
  } catch (const NotAFileError& e) {
    // A FIFO or a device where the file should be is none of ours to write.
    const std::string where = QuotedForMessage(path, 200);
    GuardedCall([&] {
      Dialogs::ShowError(MessageText(e.IsFolder() ? "SettingsNotSavedFolder" : "SettingsNotSavedNotFile", {where}));
    });
  } catch (const std::exception& e) {
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    const std::string reason = dynamic_cast<const ReadOnlyFileError*>(&e) ? MessageText("ReasonFileReadOnly")
                               : system ? InCurrentLanguage(system->code().message())
                                        : std::string(e.what());
    GuardedCall([&] { Dialogs::ShowError(MessageText("SettingsNotSaved", {QuotedForMessage(path, 200), reason})); });
  }
  for (QWidget* window : {static_cast<QWidget*>(Form9), static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form3)})
    if (window) window->close();
}
