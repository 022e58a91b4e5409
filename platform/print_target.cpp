/*
 * Prints one page to a system printer through Qt, or to a PDF file when the printer name is empty.
 * BeginDoc opens the QPainter on the QPrinter, and FillPage and DrawScaled then paint in the
 * printer pixels that Page reports. EndDoc closes the painter and, for a PDF, moves the finished
 * ".part" file into place. RunSetupDialog defers to the PrintSetup responder whenever one is set.
 */
#include "platform/print_target.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <filesystem>
#include <system_error>

#include "platform/idle.h"

namespace PrintSetup {
Responder& CurrentResponder() {
  // This function-local static is built on first use and is shared by every target.
  static Responder responder;
  return responder;
}
void SetResponder(Responder responder) { CurrentResponder() = std::move(responder); }
}  // namespace PrintSetup

namespace {

QImage View(const Bitmap24& picture) {
  // Wraps the bitmap's rows in place, at three bytes per pixel and with the bitmap's own stride.
  // The image refers to the picture's pixels, so the picture must outlive its use in drawImage.
  return QImage(picture.Row(0), picture.Width(), picture.Height(), picture.Stride(), QImage::Format_BGR888);
}

// The paper most of the locale's printers hold.
QPageSize LocaleDefaultPageSize() {
  switch (QLocale::system().territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Philippines:
      return QPageSize(QPageSize::Letter);
    default:
      return QPageSize(QPageSize::A4);
  }
}

class QtPrintTarget : public PrintTarget {
 public:
  explicit QtPrintTarget(const QString& printerName) : printer_(QPrinter::HighResolution) {
    if (printerName.isEmpty()) {
      pdf_ = true;
      printer_.setOutputFormat(QPrinter::PdfFormat);
      // 1200 dpi with zero margins makes Page() the whole sheet: a 210 mm wide A4 sheet is about
      // 9921 pixels across.
      printer_.setResolution(1200);
      printer_.setPageSize(LocaleDefaultPageSize());
      printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    } else {
      printer_.setPrinterName(printerName);
    }
  }

  QStringList Printers() const override {
    return pdf_ ? QStringList{PdfPrinterName} : QPrinterInfo::availablePrinterNames();
  }
  // Gives -1 when the printer's name is not in the system list.
  int PrinterIndex() const override { return pdf_ ? 0 : static_cast<int>(Printers().indexOf(printer_.printerName())); }
  QString PrinterName() const override { return pdf_ ? QString(PdfPrinterName) : printer_.printerName(); }
  bool WritesFile() const override { return pdf_; }
  void SetOutputFile(const QString& path) override { outputPath_ = path; }
  void SetLandscape(bool landscape) override {
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  bool Landscape() const override { return printer_.pageLayout().orientation() == QPageLayout::Landscape; }
  TPrintPage Page() const override {
    const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
    return {area.width(), area.height(), printer_.resolution(), printer_.resolution()};
  }

  bool RunSetupDialog(QWidget* parent) override {
    if (PrintSetup::CurrentResponder()) return PrintSetup::CurrentResponder()(*this);
    // A file target has nothing to set up.
    if (pdf_) return false;
    // Keeps the dialog's modal loop from running the idle handler behind the work in progress.
    const IdleGate gate;
    QPrintDialog dialog(&printer_, parent);
    return dialog.exec() == QDialog::Accepted;
  }

  bool BeginDoc(std::string& error) override {
    if (pdf_) {
      if (outputPath_.isEmpty()) {
        error = "No file name was given for the PDF file.";
        return false;
      }
      // The document is written beside its place and renamed when complete.
      partPath_ = outputPath_ + ".part";
      printer_.setOutputFileName(partPath_);
    }
    if (!painter_.begin(&printer_)) {
      error = pdf_ ? "The PDF file could not be written: " + outputPath_.toStdString()
                   : "The printer could not start the document: " + printer_.printerName().toStdString();
      if (pdf_) QFile::remove(partPath_);
      return false;
    }
    return true;
  }

  void FillPage(TColor colour) override {
    const TPrintPage page = Page();
    // The low byte of the colour is red, the next byte green and the next blue, so 0x00FF0000
    // fills blue.
    painter_.fillRect(0, 0, page.Width, page.Height, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  }

  void DrawScaled(const Bitmap24& picture, TRect dest) override {
    if (picture.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), View(picture));
  }

  bool EndDoc(bool completed, std::string& error) override {
    // The painter is ended on every path, so an abandoned or failed page still closes the
    // document.
    const bool ended = painter_.end();
    if (!pdf_) {
      // An error is set only for a completed page. A page abandoned midway just returns whether
      // the painter ended.
      if (!ended && completed) error = "The printer did not take the document.";
      return ended;
    }
    std::error_code ec;
    if (!completed || !ended) {
      // An abandoned or failed PDF leaves no file behind, because the part file is removed. The
      // error is set only when the page was complete.
      std::filesystem::remove(partPath_.toStdString(), ec);
      if (completed) error = "The PDF file could not be written: " + outputPath_.toStdString();
      return false;
    }
    // Only now does the finished file replace any file at the output path, so a failed print
    // leaves an earlier file there untouched.
    std::filesystem::rename(partPath_.toStdString(), outputPath_.toStdString(), ec);
    if (ec) {
      std::filesystem::remove(partPath_.toStdString(), ec);
      error = "The PDF file could not be written: " + outputPath_.toStdString();
      return false;
    }
    return true;
  }

 private:
  QPrinter printer_;
  QPainter painter_;
  bool pdf_ = false;
  QString outputPath_, partPath_;
};

}  // namespace

std::unique_ptr<PrintTarget> MakeDefaultPrinterTarget() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull() || info.printerName().isEmpty()) return nullptr;
  return std::make_unique<QtPrintTarget>(info.printerName());
}

std::unique_ptr<PrintTarget> MakePdfPrintTarget() { return std::make_unique<QtPrintTarget>(QString()); }
