// TForm2: The batch-conversion window. The user fills the list, chooses an
// output folder and presses "Process"; the parameters window then opens
// modally for the effect, and the effect with its finishing stage runs on
// every file in turn through the main window's dispatch. While the window is
// shown the program is in batch mode.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "automation/batch_names.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TTimer;

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  // The two stop flags: the current picture computation stops; the batch
  // run stops after the current picture.
  bool AbortRendering = false;
  bool StopBatch = false;

  // --- Controls ---------------------------------------------------------------
  QLabel* Label1 = nullptr;         // "Files to process"
  QListWidget* ListBox1 = nullptr;  // the input files, full paths
  QLabel* Label2 = nullptr;         // "Output directory"
  QLineEdit* Edit1 = nullptr;       // the output folder, ending in "/"
  QCheckBox* CheckBox1 = nullptr;   // "Overwrite existing files"
  QPushButton* Button1 = nullptr;   // "Add files"
  QPushButton* Button2 = nullptr;   // "...": the folder browser
  QPushButton* Button4 = nullptr;   // "Cancel"
  QPushButton* Button5 = nullptr;   // "Process"
  TTimer* Timer1 = nullptr;         // the one-shot closing tick

  // --- Handlers ---------------------------------------------------------------
  void Button1Click();  // "Add files"
  void Button2Click();  // "..."
  void Button4Click();  // "Cancel"
  void Button5Click();  // "Process"
  void Timer1Timer();
  void Edit1Exit();
  void ListBox1KeyDown(int key);
  // Files dropped on the list (local files only), each path whole.
  void FilesDrop(const QStringList& paths);
  void FormActivate();

  // Reads one input into both panes (decoded into a temporary first, no
  // history step); throws when the file cannot be decoded.
  void OpenImage(const QString& path);
  // Writes the result to outputPath in the format its extension names,
  // through a temporary and a rename; an existing file is written over only
  // when "Overwrite existing files" is ticked. False when skipped.
  bool SaveImage(const QString& outputPath);

  // A run is going on (from "Process" until its last file or its stop).
  bool Running() const { return running_; }

  // --- Seams for tests --------------------------------------------------------
  // Shows the parameters window modally (returns once it is hidden).
  std::function<void(QWidget*)> ShowModal;
  // One step of the wait for a render: pending events, then 1 ms.
  std::function<void()> WaitStep;

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TRunReport;
  void Run();
  void LockControls(bool locked);
  void EndRun(bool closeLater);
  void SetRotateShortcuts(bool on);
  void FolderFromFile(const QString& path);
  bool running_ = false;
  bool closeAfterRun_ = false;
  bool open_ = false;
  // Busy is the run's from the first dispatch to the end.
  bool busyHeld_ = false;
};

extern TForm2* Form2;
