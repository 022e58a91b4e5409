// TMainWindowSeams: the main window's hooks, in one place.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "imaging/core/bitmap24.h"
#include "imaging/core/effect_parameters.h"
#include "imaging/core/render_host.h"
#include "imaging/effects/frames.h"
#include "mainwindow/view_geometry.h"
#include "platform/wallpaper.h"

class PictureFetcher;
class VersionFetcher;

// A stand-in for an effect's patch chain (tests): from the source patch p
// (a scratch copy it may change) into q.
using TManualBrushPatch = void (*)(Bitmap24& p, Bitmap24& q, const TEffectParameters& params, RenderHost& host);

// Where the main window calls another window, a first-run step, a picture
// chain or the machine through a hook, so that a test can put its own in its
// place. The window named fills its hooks when it is made and empties them
// when it goes; an empty hook does nothing, or gives the fallback named.
struct TMainWindowSeams {
  // The main window is the foreground window (the main window's own).
  std::function<bool()> IsForeground;

  // The first idle moment's steps, each in its own guard: an error is shown
  // once and the steps after it still run (the main window's own, the
  // language choice's and, for the style, the program body's).
  std::function<void(TWindowBounds& bounds)> LoadIniFile;  // settings file, may replace the bounds
  std::function<void()> DetectLanguageFromLocale;          // only while LanguageName is "void"
  std::function<void()> SelectLanguageByName;
  std::function<void(int skinNumber)> ApplySavedStyle;     // Slate1Click / Obsidian1Click
  std::function<bool()> IsOnline;                          // the machine reports a connection
  std::function<void()> Check4Update2;                     // the automatic update check
  std::function<void()> LoadImageatStartup;                // the first command-line argument
  std::function<void()> FormClose;                         // writes the settings file

  // The parameters window.
  std::function<TEffectParameters()> EffectParametersOf;  // the run's; the catalogue's defaults
  std::function<std::string()> EffectNameOf;              // Form4.Edit1; the English list text
  std::function<void()> ResetPreview;                     // the preview from the restored source
  std::function<void()> ResetPreviewZoom;                 // PreviewZoom 100, Form4.TrackBar6 25
  std::function<void(int left, int top)> ResetPreviewPosition;  // PanAnchorX/Y 0, PreviewLeft/Top
  std::function<void(int ms)> ArmPreviewTimer;
  std::function<void(const std::string& path)> ApplyStartupParameterFile;  // may throw
  std::function<void()> ShowParametersWindow;             // the main window's own: Form4 shown

  // The frames window: its saved style (default: solid, margin 0), the
  // realistic frames and the triptych.
  std::function<TFrameChoice()> LoadFrameChoice;
  std::function<void(Bitmap24& result, int picture)> AddFrame;
  std::function<void(Bitmap24& result, int margin)> AddTriptych;
  // Stands in for the frame's stroke painter (src, dst, minimum size, maximum
  // size, density, edge strength, precision); empty, the painter itself runs.
  std::function<void(Bitmap24& src, Bitmap24& dst, int, int, int, int, int)> PaintRandomStrokes;

  // The add-text window: its activation and OK button without showing it,
  // and its live text cleared (Form9's TextPreviewDrawn).
  std::function<void()> AddText;
  std::function<void()> ClearTextPreview;
  // Its text as the result pane drags it; empty TextDragVisible: the window
  // is not visible (nothing can be grabbed).
  std::function<bool()> TextDragVisible;
  // The text's box on the result in picture pixels: TextX, TextY and the
  // text's measured width and height (Right = TextX + width). A pixel is in
  // it when Left <= px <= Right and Top <= py <= Bottom.
  std::function<TRect()> TextDragBox;
  // The text follows the pointer centred on the picture pixel (px, py): the
  // window's scroll bars and position edits take the new place.
  std::function<void(int px, int py)> TextDragMoveTo;
  // The position list shows "User defined".
  std::function<void()> TextDragUserDefined;

  // Form7 over the main window while the open command replaces the picture.
  std::function<void(bool shown)> BusyOverlay;

  // Stand-ins for picture work (tests only; empty: the real work): sees
  // every ApplyFinishingOptions of a render, with the effect id; the
  // automatic-contrast chain; the manual-brush table's chain for every effect.
  std::function<void(int effect)> OnFinishing;
  std::function<void(Bitmap24& source)> AutoContrastFilter;
  TManualBrushPatch ManualBrushPatchOverride = nullptr;

  // The network and the desktop's settings programs (null or empty: the
  // real ones).
  PictureFetcher* Fetcher = nullptr;       // the picture download's client
  VersionFetcher* VersionClient = nullptr;  // the version file's client
  ProgramRunner WallpaperRunner;           // RunProgram
  std::string WallpaperDesktop;            // XDG_CURRENT_DESKTOP
  QString WallpaperFolder;                 // the documents folder
};
