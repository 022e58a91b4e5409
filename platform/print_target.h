// The printer as the print-preview window needs it: the printers and the
// default one, orientation, the page in printer pixels and the resolution,
// one document with a page fill and a scaled draw. A system printer through
// Qt's printing support, or a PDF file when the machine has no printer.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "imaging/core/bitmap24.h"

class QWidget;

struct TPrintPage {
  int Width = 0;  // the printable area in printer pixels
  int Height = 0;
  int DpiX = 96;
  int DpiY = 96;
};

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  virtual QStringList Printers() const = 0;
  virtual int PrinterIndex() const = 0;
  virtual QString PrinterName() const = 0;
  // Printing writes a file the user names (the PDF target).
  virtual bool WritesFile() const { return false; }
  virtual void SetOutputFile(const QString& path) { (void)path; }
  virtual void SetLandscape(bool landscape) = 0;
  virtual bool Landscape() const = 0;
  virtual TPrintPage Page() const = 0;
  // The printer set-up dialog; true when the user confirmed it.
  virtual bool RunSetupDialog(QWidget* parent) = 0;
  // One document of one page. BeginDoc and EndDoc give false with error
  // set when they fail; EndDoc is called whatever happened after a
  // successful BeginDoc, with completed false when the page was not drawn
  // whole (a file target then leaves no file).
  virtual bool BeginDoc(std::string& error) = 0;
  virtual void FillPage(TColor colour) = 0;
  virtual void DrawScaled(const Bitmap24& picture, TRect dest) = 0;
  virtual bool EndDoc(bool completed, std::string& error) = 0;
};

// The system's default printer; null when there is none.
std::unique_ptr<PrintTarget> MakeDefaultPrinterTarget();
// A PDF file at 1200 dpi on the locale's default paper.
std::unique_ptr<PrintTarget> MakePdfPrintTarget();

inline constexpr const char* PdfPrinterName = "PDF file";

namespace PrintSetup {
// Stands in for the set-up dialog (tests): gets the target, returns the
// user's answer. Empty: the real dialog.
using Responder = std::function<bool(PrintTarget&)>;
void SetResponder(Responder responder);
Responder& CurrentResponder();
}  // namespace PrintSetup
