// TForm6: the print-preview window. The result on one page of the chosen
// printer (or a PDF file when the machine has none): full page, centred or
// at a chosen offset and scale, portrait or landscape, with a small page
// drawing that previews the placement.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "imaging/core/bitmap24.h"
#include "platform/print_target.h"
#include "platform/up_down.h"
#include "tools/print_geometry.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBitmapView;
class TTimer;

// Prints picture into dest on one page of target; the document is ended
// whatever happens once it began. False with error set when it failed.
bool PrintPicture(PrintTarget& target, const Bitmap24& picture, TRect dest, std::string& error);

class TForm6 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm6(QWidget* parent = nullptr);
  ~TForm6() override;

  // The printer, or the PDF file when there is no printer.
  std::unique_ptr<PrintTarget> Target;
  // No system printer: the PDF target stands in.
  bool NoPrinter = false;
  // The printer's page and resolution, read when the printer or the
  // orientation changes, not at every refresh.
  TPrinterMetrics Metrics;
  int Scale = 100;
  // The preview page drawing: white, with the result on it.
  Bitmap24 PagePicture;
  TPoint PageSize;
  TRect PictureRect;  // on the preview page

  // Replaces the target (tests, the set-up dialog) and reads its metrics.
  void SetTarget(std::unique_ptr<PrintTarget> target);
  // The default printer, or the PDF file, when the window first opens.
  void FindPrinter();
  // The PDF file the next print writes; empty until chosen.
  QString PdfPath;
  // The printer box: the printer's name and, for a PDF file, the file's name.
  void ShowPrinterName();
  // The left column as wide as its widest control in this language, the
  // page right of it, the window wide enough for both.
  void LayOutColumns();
  int ControlsWidth = 180;
  // The save dialog for the PDF file; false when cancelled or when the user
  // declined to replace an existing file.
  bool ChoosePdfFile();

  // --- Components ------------------------------------------------------------------
  QLabel* Label6 = nullptr;            // "Printer "
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* BitBtn1 = nullptr;       // "..."
  QGroupBox* RadioGroup1 = nullptr;     // "Orientation"
  QRadioButton* RadioButton4 = nullptr;  // "Vertical "
  QRadioButton* RadioButton5 = nullptr;  // "Horizontal "
  QGroupBox* GroupBox1 = nullptr;       // "Position and size of image "
  QRadioButton* RadioButton1 = nullptr;  // "Full page "
  QRadioButton* RadioButton2 = nullptr;  // "Center image "
  QRadioButton* RadioButton3 = nullptr;  // "User-defined position "
  TUpDownButtons* UpDown2 = nullptr;     // X
  TUpDownButtons* UpDown3 = nullptr;     // Y
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label1 = nullptr;              // "Image scale "
  TUpDownButtons* UpDown1 = nullptr;     // scale
  QLineEdit* Edit1 = nullptr;
  TBitmapView* Image1 = nullptr;
  QWidget* Shape1 = nullptr;
  QPushButton* Button2 = nullptr;  // "OK"
  QPushButton* Button3 = nullptr;  // "Cancel"
  TTimer* Timer1 = nullptr;

  // --- Handlers ----------------------------------------------------------------------
  void Preview();
  void Timer1Timer();
  void FormShow();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton4Click();
  void RadioButton5Click();
  void UpDown1Click();
  void UpDown2Click();
  void UpDown3Click();
  void Edit1Change();
  void Edit1Done();
  void BitBtn1Click();
  // OK: prints and closes; false when nothing was printed.
  bool Button2Click();
  void Button3Click();

 protected:
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadMetrics();
  void SetOrientation(bool landscape);
  void ShowScale();
};

extern TForm6* Form6;

// Makes the default printer's target (null when there is none); tests
// replace it. Empty: the system's default printer.
extern std::function<std::unique_ptr<PrintTarget>()> PrintTargetFactory;

// The save dialog's filter of the PDF target.
inline constexpr const char* PdfFileFilter = "PDF files (*.pdf)|*.PDF";
