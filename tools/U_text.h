// TForm9: the add-text window. One line of text on the result picture in a
// chosen font, colour and place (one of nine anchors, or dragged), with an
// optional black shadow. Until OK the text is only shown over the result
// pane; OK writes it into the result and records one result step.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "imaging/core/bitmap24.h"
#include "platform/text_service.h"
#include "tools/live_text.h"
#include "tools/text_placement.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
struct TSettings;

class TForm9 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm9(QWidget* parent = nullptr);
  ~TForm9() override;

  // --- State -----------------------------------------------------------------
  // The font of the text (the font dialog's, which the result's text takes).
  TTextFont Font;
  // The colour dialog's colour.
  TColor DialogColor = clWhite;
  // The live text is shown over the result.
  bool TextPreviewDrawn = false;
  // Set at the first activation; until then a text change draws nothing.
  bool Activated = false;
  // The text's top-left on the result (may lie outside it).
  int TextX = 0, TextY = 0;
  // Remembered between showings and in the settings file; -1 means the
  // default (white, bottom right, 12 points, no position).
  int TextColor = -1;
  int AnchorIndex = -1;
  int TextSize = -1;
  int UserX = -1, UserY = -1;

  // The live text's block (tests, the benchmark).
  const TLiveText& LiveText() const { return live_; }
  // The text's measures in its font.
  TTextMetrics Metrics() const;
  // The text box: TextX, TextY and the text's width and height.
  TRect TextBox() const;

  // --- Seams -----------------------------------------------------------------
  // The font and colour dialogs; empty: the real ones, over this window.
  // They give nothing when cancelled.
  std::function<std::optional<TTextFont>(const TTextFont&)> ChooseFont;
  std::function<std::optional<TColor>(TColor)> ChooseColour;

  // --- Components ------------------------------------------------------------
  QLabel* Label1 = nullptr;         // "Enter text "
  QLineEdit* Edit1 = nullptr;       // the text
  QPushButton* BitBtn1 = nullptr;   // "Font "
  QPushButton* BitBtn2 = nullptr;   // "Color "
  QComboBox* ComboBox1 = nullptr;   // the anchor
  QCheckBox* CheckBox1 = nullptr;   // "Add shadow"
  QScrollBar* ScrollBar1 = nullptr; // x
  QScrollBar* ScrollBar2 = nullptr; // y
  QLineEdit* Edit2 = nullptr;       // x
  QLineEdit* Edit3 = nullptr;       // y
  QPushButton* Button1 = nullptr;   // "OK"
  QPushButton* Button3 = nullptr;   // "Cancel"

  // --- Handlers --------------------------------------------------------------
  void FormActivate();
  // The text change, also run by the other controls.
  void Edit1Change();
  void SetPos();
  void WriteText();
  void EraseText();
  // OK: the text written into the result, one result step, the window closed.
  void Button1Click();
  void Button3Click();
  void ComboBox1Change();
  void ScrollBar1Change();
  void ScrollBar2Change();
  void Edit2Change();
  void Edit3Change();
  void CheckBox1Click();
  void BitBtn1Click();
  void BitBtn2Click();
  // The position list shows "User defined" (a scroll bar entered, an edit
  // focused, the text grabbed on the result).
  void MakeUserDefined();
  // The text follows the pointer centred on the result pixel (px, py).
  void MoveTextTo(int px, int py);
  // The live text goes without a trace (a new picture replaced the result).
  void ClearTextPreview();
  // The final stage: activation and OK, the window never shown.
  void AddTextToResult();
  // After the pictures were resampled: both position bars at 0, their
  // maximums the new result size.
  void ResetPositionBars();

  // "[Text]" of the settings file.
  void ApplySettings(const TSettings& s);
  void CollectSettings(TSettings& s);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadEdit(QLineEdit* edit, QScrollBar* bar);
  void SetPositionMinima();
  // The live text off the pane; its part of the pane repainted.
  void DropLiveText();
  // The window's end (closing or hidden paths): the live text gone, the main
  // window's shortcuts back.
  void Finish();
  void TakeShortcuts();
  void GiveShortcutsBack();
  void InstallOverlay();
  TLiveTextLook Look() const;
  void RepaintResultRect(const TRect& r);

  TLiveText live_;
  bool changing_ = false;
  bool shortcutsTaken_ = false;
  int settingsSection_ = 0;
};

extern TForm9* Form9;

// The font of a fresh window: DejaVu Sans, 12 points, white.
TTextFont DefaultTextFont();
// The family when it is installed, else the default font's.
QString InstalledFamilyOr(const QString& family);
