// TMainWindowState: the main window's fields that the other windows, the
// scripts and the render host read and write, kept apart from its widgets
// and its behaviour (U_Main.h).
#pragma once

#include <QString>
#include <cstdint>

#include "imaging/core/bitmap24.h"
#include "imaging/effects/frames.h"
#include "imaging/effects/manual_brush.h"
#include "mainwindow/history.h"
#include "mainwindow/pane_background.h"
#include "mainwindow/settings_file.h"
#include "mainwindow/window_settings.h"

struct TMainWindowState {
  // Set by FormCreate.
  bool Busy = false;
  bool FinishingBusy = false;
  bool ReshowParameters = false;
  bool ResultIsSource = true;
  int ImageDpi = 300;
  QString SourceName = "Vellumine image";
  QString ResultName;
  int64_t SourceMeanRed = 116, SourceMeanGreen = 149, SourceMeanBlue = 69;
  QString OpenFolder, SaveFolder, BrushFolder;
  bool BrushMode = false;
  bool SaveParametersInFilename = false;
  int DispatchZoom = 100;
  bool HasTaskbarProgress = false;
  int SourceWidth = 0, SourceHeight = 0, ResultWidth = 0, ResultHeight = 0;
  int ZoomDirection = -1;
  int ZoomTicks = 1;
  bool KeyZoomActive = false;
  int SplitterOffset = 0;
  int PanVelocityX = 0, PanVelocityY = 0;
  bool PanActive = false, TextDragActive = false, FullScreenShown = false, CropArmed = false,
       CropSelecting = false;
  bool ResultHintAllowed = true;
  bool StopCursorDragging = false;
  int StopPercentage = 100;  // the stop marker's percentage (StopPercentEdit)
  // Read from the settings file.
  int SkinNumber = 3;
  bool AutoUpdateCheck = false;
  TPaneStyle PaneStyle = TPaneStyle::Dark;

  // The pictures: Image1 (source, left), Image2 (result, right), the hidden
  // pencil texture, pencil image and the paper tile.
  Bitmap24 Image1;
  Bitmap24 Image2;
  Bitmap24 Image3;
  Bitmap24 PencilImage;
  Bitmap24 Image4;
  Bitmap24 BrushImage;
  Bitmap24 Watercolor_Texture;
  Bitmap24 Impasto_Texture2;

  // A preview of any effect (effect 0 included) is being computed: the
  // preview tick sets it with PreviewBusy, whoever clears PreviewBusy clears it.
  bool PreviewRunning = false;

  // The frame style (a TFrameStyle) the frames window shows and remembers.
  int FrameType = frLined;

  // The history, the retouch brush's mask and tip, the pane mouse's hint and anchors.
  THistory History;
  TBrushMask ManualBrushMask;
  Bitmap24 ManualBrushTip;
  QString ResultPaneHint = "Double-click for full screen preview";
  int CropStartX = 0, CropStartY = 0, DragAnchorX = 0, DragAnchorY = 0;

  // The settings that belong to other windows, kept between reading and
  // writing the file.
  TSettings Settings;
  // The windows' own sections of the file ("[Texture]", "[Preview]" ...):
  // reading applies each, closing collects each.
  TWindowSettingsList WindowSettings;
  // Where Vellumine.ini lives; empty: beside the executable or the user's
  // configuration folder.
  QString SettingsPath;
  QString OpenDialogFileName;  // the open dialog's file name
};
