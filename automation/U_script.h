// TForm14: The script window: a grid of steps (effects with their slider
// values, or picture commands), kept in .vls files, and the runner that
// plays them through the parameters window and the main window.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "automation/script_grid.h"
#include "imaging/core/bitmap24.h"
#include "parameters/effect_catalogue.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class TTimer;

inline constexpr const char* ScriptFileFilter = "Vellumine script file|*.vls";
inline constexpr const char* ScriptFileExtension = ".vls";

class TForm14 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm14(QWidget* parent = nullptr);
  ~TForm14() override;

  // --- The script -----------------------------------------------------------
  TScriptGrid Grid;
  // The grid's current row (1 .. RowCount - 1).
  int Row() const { return row_; }
  void SetRow(int row);
  // The widget shows the model again (after a load, an edit, a new script).
  void ShowGrid();
  QString NewScriptMsg;

  // Writes and reads a script file. A save goes to a temporary first; a file
  // that is not a script changes nothing. Both report a failure in one
  // message and return false.
  bool SaveStringGrid(const TScriptGrid& grid, const QString& fileName);
  bool LoadStringGrid(TScriptGrid& grid, const QString& fileName);
  // A script given on the command line becomes the grid, as "Load script"
  // would make it; false (and the message) when it cannot be read.
  bool LoadStartupScript(const QString& fileName);
  // The list position of an effect; NoListIndex for a code naming none.
  static EffectListIndex getitemnumber(int code);

  // --- The editor -------------------------------------------------------------
  // A click released on a cell of the grid (row 0 is the header).
  void StringGrid1MouseUp(Qt::MouseButton button, int col, int row, const QPoint& globalPos = {});
  void AddCurrentEffect1Click();
  // The picture commands without values (102, 105..108, 110..112).
  void CommandEntryClick(int code);
  // 101 and 109.
  void ResizeEntryClick(int code);
  void Insertline1Click();
  void Deleteline1Click();
  void Newscript1Click();
  void Loadscript1Click();
  void Savescript1Click();
  // The pop-up's entry of a command code (101 .. 112), nullptr for none.
  QAction* PopupEntry(int code) const;

  // --- The runner ---------------------------------------------------------------
  // "Run" (also Enter): arms the run; refused while a run is armed or going,
  // while the main window is busy and while the batch window is open.
  void SpeedButton1Click();
  // The run itself.
  void Timer2Timer();
  bool Running() const { return running_; }
  // Waits ms while events are processed (1 ms sleeps; no idle handler).
  static void Delay(int ms);

  // The picture commands (also the main window's swap).
  static void swapimages();
  void RestoreSourceBitmap(const Bitmap24& picture);
  void Storeimage(const Bitmap24& picture);
  void Retrieveimage(const std::string& side);
  void resizeleftimage(int w, int h);
  void resizerightimage(int w, int h);
  std::optional<Bitmap24> StoredBitmap;

  // --- Components ----------------------------------------------------------------
  QMenuBar* MainMenu1 = nullptr;
  QAction* Newscript1 = nullptr;
  QAction* Loadscript1 = nullptr;
  QAction* Savescript1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* AddCurrentEffect1 = nullptr;
  QAction* Deleteline1 = nullptr;
  QAction* Insertline1 = nullptr;
  TTimer* Timer1 = nullptr;  // the click guard
  TTimer* Timer2 = nullptr;  // the run

  // The texts of a language: window, menus, pop-up, header, run button.
  void ApplyTexts(const std::function<QString(int line)>& line);

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildComponents();
  void SetColumnWidths();
  void SetCellShown(int col, int row);
  // Runs one edit of the grid; an edit that would leave a script the file
  // cannot hold is undone and said. Returns whether the edit stays.
  bool EditWithinLimits(const std::function<void()>& edit);
  // Plays one row; false when the run is to stop there.
  bool PlayRow(int row);
  bool PlayEffect(int row, int code);
  void PlayCommand(int row, int code);
  // "Draw!" pressed, then pauses until the render asked for has run; its
  // outcome, or nothing when no render could start.
  bool DrawAndWait(int row);
  int CellInteger(int col, int row) const;
  void ClosingSteps();
  void ResetPanes();
  void DockParameters();
  void HideForDialog();
  void ShowAfterDialog(bool armGuard);
  std::array<QAction*, 13> commandEntries_{};  // by code - 100
  int row_ = 1;
  bool placed_ = false;
  bool running_ = false;
  bool armed_ = false;
  bool gridLocked_ = false;
  Bitmap24 runSource_;
  bool rememberedFrame_ = false, rememberedText_ = false, rememberedTexture_ = false;
};

extern TForm14* Form14;
