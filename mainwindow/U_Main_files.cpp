// The main window's traffic in pictures: open, load by name, drop, download,
// the first command-line argument, paste, copy, save, save in progress and
// the wallpaper. A picture is always decoded into a temporary first, so a
// file that cannot be read changes nothing but the message it gives.
#include <QAction>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <memory>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "imageio/atomic_file.h"
#include "imageio/decode_progress.h"
#include "imageio/jfif_density.h"
#include "imageio/picture_codec.h"
#include "languages/language_text.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Fullscreen.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/history.h"
#include "mainwindow/U_manualbrush.h"
#include "mainwindow/pane.h"
#include "mainwindow/picture_files.h"
#include "parameters/U_controls.h"
#include "parameters/startup_parameter_file.h"
#include "platform/clipboard.h"
#include "platform/cancel_gate.h"
#include "platform/cursor.h"
#include "platform/window_style.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/guard.h"
#include "platform/http_download.h"
#include "platform/pump.h"
#include "platform/startup_arguments.h"
#include "platform/text_lines.h"
#include "tools/U_retouch.h"
#include "tools/U_text.h"

namespace {

const char* const SaveFilter =
    "JPG Image files (*.jpg, *.jpeg)|*.jpg; *.jpeg|PNG Image files (*.png)|*.png;|BMP Image files (*.bmp)|*.bmp";

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

// A picture file by the extension the commands recognise; nothing for any
// other extension. JPEG files also give their print resolution.
struct TDecodedFile {
  Bitmap24 Picture;
  int Dpi = DefaultImageDpi;
};

// What a long decode or encode does at its progress points: the window
// stays painted and its busy bar moves. Under a cancel gate input reaches
// the gate (Esc, the overlay's Cancel), which then abandons the work;
// otherwise keys and clicks wait.
DecodeProgressReport KeepAlive(const TCancelGate* gate) {
  return [gate](long long, long long) {
    if (!gate) {
      Pump::PumpEventsWithoutInput();
      return;
    }
    Pump::PumpEvents();
    if (gate->Cancelled()) AbandonDecode();
  };
}

// The open dialog takes any extension (a GIF typed by name opens too).
std::optional<TDecodedFile> DecodeFileByName(const QString& path, bool anyExtension = false,
                                             const TCancelGate* gate = nullptr) {
  const std::string ext = LowerExtension(Utf8(QFileInfo(path).fileName()));
  if (!anyExtension && ext != ".jpg" && ext != ".jpeg" && ext != ".png" && ext != ".bmp") return std::nullopt;
  const std::vector<uint8_t> bytes = ReadUserFile(Utf8(path), TUserFileKind::Picture);
  const std::string name = Utf8(QFileInfo(path).fileName());
  if (bytes.empty()) throw UserFileError(EmptyFileMessage(name));
  TDecodedFile out;
  try {
    // A long decode keeps the window painted and its busy bar moving.
    const DecodeProgressScope alive(KeepAlive(gate));
    // The content decides the decoder: a mislabelled file still opens.
    out.Picture = DecodePicture(bytes);
  } catch (const PictureFileError& e) {
    throw PictureFileError(NamedPictureMessage(e.what(), name));
  }
  if (SniffPictureFormat(bytes) == PictureFormat::Jpeg) out.Dpi = DpiFromJfif(bytes);
  return out;
}

// A picture made ready to be put in: the result's copy and the one JPEG
// stream that both history steps keep, all made before anything in the
// window changes, so that the open can still be given up.
struct TPreparedFile {
  Bitmap24 Source, Result;
  THistoryPicture Jpeg;
  int Dpi = DefaultImageDpi;
};

// Row bands between progress points: a camera-sized copy is a second of
// fresh pages.
Bitmap24 CopyInBands(const Bitmap24& picture) {
  Bitmap24 copy(picture.Width(), picture.Height(), kEveryPixelWritten);
  const size_t stride = static_cast<size_t>(picture.Stride());
  constexpr int Band = 64;
  for (int y = 0; y < picture.Height(); y += Band) {
    const int rows = std::min(Band, picture.Height() - y);
    std::memcpy(copy.Row(y), picture.Row(y), stride * static_cast<size_t>(rows));
    if (!ReportDecodeProgress(y + rows, picture.Height())) throw DecodeAbandoned();
  }
  return copy;
}

TPreparedFile PrepareFile(TDecodedFile decoded, const TCancelGate* gate) {
  const DecodeProgressScope alive(KeepAlive(gate));
  const auto stopIfCancelled = [gate] {
    if (gate && gate->Cancelled()) throw DecodeAbandoned();
  };
  stopIfCancelled();
  TPreparedFile out;
  out.Dpi = decoded.Dpi;
  out.Jpeg = EncodeHistoryPicture(decoded.Picture);
  stopIfCancelled();
  out.Result = CopyInBands(decoded.Picture);
  stopIfCancelled();
  out.Source = std::move(decoded.Picture);
  return out;
}

// Files dropped on the source pane.
class DropFilter : public QObject {
 public:
  DropFilter(TForm1* form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (FirstLocalFile(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = FirstLocalFile(drop->mimeData());
      if (path.isEmpty()) return false;
      drop->acceptProposedAction();
      if (!form_->Busy) GuardedCall([&] { form_->HandleDroppedFile(path); });
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Only the first file of a multiple drop counts.
  static QString FirstLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
  }
  TForm1* form_;
};

}  // namespace

void TForm1::BuildFileCommands() {
  const std::pair<const char*, void (TForm1::*)()> commands[] = {
      {"Ouvrir", &TForm1::Openpicture1Click},
      {"Savedrawing1", &TForm1::Savepicture1Click},
      {"Savecurrentimage1", &TForm1::Saveinprogress1Click},
      {"papierpeint1", &TForm1::EnregistrerenfonddcranWindows1Click},
      {"Copierpressepapier1", &TForm1::Copierledessindanslepressepapier1Click},
      {"Collerpressepapier1", &TForm1::Colleruneimagedepuislepressepapier1Click},
  };
  for (const auto& command : commands) {
    const auto handler = command.second;
    QAction* action = Action(command.first);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
  }
  ScrollBox1->setAcceptDrops(true);
  ScrollBox1->installEventFilter(new DropFilter(this, this));
  if (!Seams.LoadIniFile) Seams.LoadIniFile = [this](TWindowBounds& bounds) { LoadIniFile(bounds); };
  if (!Seams.LoadImageatStartup) Seams.LoadImageatStartup = [this] { LoadImageatStartup(); };
  if (!Seams.FormClose) Seams.FormClose = [this] { FormClose(); };
}

void TForm1::FileHistoryStep(int kind) {
  // A camera-sized picture takes seconds to keep: the window stays painted
  // and the busy bar moves meanwhile, as in the decode.
  const DecodeProgressScope alive(KeepAlive(nullptr));
  SaveToHistory(kind);
}

void TForm1::SourceAndResultHistorySteps() {
  // The result is a copy of the source: one encoding serves both steps.
  THistoryPicture jpeg;
  {
    const DecodeProgressScope alive(KeepAlive(nullptr));
    jpeg = EncodeHistoryPicture(Image1);
  }
  SaveToHistory(hkSource, jpeg);
  SaveToHistory(hkResult, jpeg);
}

void TForm1::WriteStatusText(const QString& name) {
  // One rule for every road a picture comes by (open dialog, command line,
  // batch, script): the file's name without its folder.
  const QString shown = name.contains(u'/') ? QFileInfo(name).fileName() : name;
  Label1->setText(shown + QString(" - %1x%2 - %3 dpi").arg(SourceWidth).arg(SourceHeight).arg(ImageDpi));
}

// The new source, with the result a copy of it and both panes at zoom 100.
void TForm1::InstallNewSource(Bitmap24 picture) {
  Bitmap24 copy = picture;
  InstallNewSource(std::move(picture), std::move(copy));
}

void TForm1::InstallNewSource(Bitmap24 source, Bitmap24 result) {
  Image1 = std::move(source);
  Image2 = std::move(result);
  SourceWidth = ResultWidth = Image1.Width();
  SourceHeight = ResultHeight = Image1.Height();
  ScrollBox1->SetPicture(&Image1);
  ScrollBox2->SetPicture(&Image2);
  SetZoom(100);
  ScrollBox1->SetPictureSize(SourceWidth, SourceHeight);
  ScrollBox2->SetPictureSize(ResultWidth, ResultHeight);
  // An open modify-source window works on the new picture from now on.
  if (Visible(Form11)) Form11->SourceReplaced();
}

void TForm1::ResetPreviewAndFit() {
  if (Seams.ResetPreviewZoom) Seams.ResetPreviewZoom();
  if (Seams.ResetPreviewPosition)
    Seams.ResetPreviewPosition(SourceWidth <= 200 ? 0 : SourceWidth / 2 - 100,
                                   SourceHeight <= 200 ? 0 : SourceHeight / 2 - 100);
  // Hidden (the start-up argument), the window has not laid its panes out
  // for its size yet.
  if (!isVisible()) FormResize();
  FitZoomToPanes();
}

void TForm1::FitZoomToPanes() {
  if (SourceWidth <= 0 || SourceHeight <= 0 || ResultWidth <= 0 || ResultHeight <= 0) return;
  int f, g;
  if (ScrollBox1->width() > ScrollBox2->width()) {
    f = ScrollBox1->width() * 100 / SourceWidth;
    g = ScrollBox1->height() * 100 / SourceHeight;
  } else {
    f = ScrollBox2->width() * 100 / ResultWidth;
    g = ScrollBox2->height() * 100 / ResultHeight;
  }
  SetZoom(std::min({f, g, 100}));
  CenterImages();
}

void TForm1::ShowParametersUnlessBatch() {
  if (Visible(Form2) || !Form4) return;
  Form4->show();
  Pump::PumpEventsNow();
}

// --- Open -------------------------------------------------------------------

void TForm1::Openpicture1Click() {
  if (Busy) return;
  SetBrushMode(false);
  const WaitCursor hourglass;
  if (Visible(Form4)) {
    // No preview may run on a half-replaced source.
    SetAbortRendering(true);
    Form4->close();
  }
  if (Visible(Form9)) Form9->close();
  Pump::PumpEventsNow();
  SetZoom(100);
  if (Seams.ResetPreviewZoom) Seams.ResetPreviewZoom();

  // Whatever happens below, the window comes back to its working state.
  struct Restore {
    TForm1* form;
    ~Restore() {
      if (form->Seams.BusyOverlay) form->Seams.BusyOverlay(false);
      form->FitZoomToPanes();
      form->ShowParametersUnlessBatch();
    }
  } restore{this};

  TFileDialogRequest request;
  if (!OpenFolder.isEmpty() && QDir(OpenFolder).exists()) request.Folder = OpenFolder;
  request.Filter = PictureOpenFilter;
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  if (!choice) return;

  if (Seams.BusyOverlay) Seams.BusyOverlay(true);
  // Until the new picture is in, Esc or the overlay's Cancel gives the open
  // up, and the pictures, the history and the status stay as they were.
  std::optional<TPreparedFile> prepared;
  {
    const TCancelGate gate(Form7 ? Form7->CancelButton : nullptr);
    Pump::PumpEventsNow();
    try {
      std::optional<TDecodedFile> decoded = DecodeFileByName(choice->Path, true, &gate);
      prepared = PrepareFile(std::move(*decoded), &gate);
    } catch (const DecodeAbandoned&) {
      return;
    }
  }

  // The overlay stays up until the history holds the new picture too.
  ImageDpi = prepared->Dpi;
  InstallNewSource(std::move(prepared->Source), std::move(prepared->Result));
  OpenDialogFileName = choice->Path;
  if (Seams.ResetPreviewPosition)
    Seams.ResetPreviewPosition(SourceWidth <= 200 ? 0 : SourceWidth / 2 - 100,
                                   SourceHeight <= 200 ? 0 : SourceHeight / 2 - 100);
  const QFileInfo info(choice->Path);
  OpenFolder = info.absolutePath();
  SourceName = info.fileName();
  WriteStatusText(SourceName);
  SaveToHistory(hkSource, prepared->Jpeg);
  Label4->clear();
  ResultName.clear();
  ResultIsSource = true;
  SaveToHistory(hkResult, prepared->Jpeg);
}

// --- Load by name, drop -------------------------------------------------------

bool TForm1::LoadImageFile(const QString& path) {
  std::optional<TDecodedFile> decoded = DecodeFileByName(path);
  if (!decoded) return false;
  InstallFileByName(path, std::move(decoded->Picture));
  return true;
}

void TForm1::InstallFileByName(const QString& path, Bitmap24 picture) {
  SetAbortRendering(true);
  SetBrushMode(false);
  OpenDialogFileName = path;
  if (Visible(Form9)) Form9->close();
  if (Seams.ClearTextPreview) Seams.ClearTextPreview();
  InstallNewSource(std::move(picture));
  Pump::PumpEventsNow();
  WriteStatusText(path);
  CenterImages();
  // As the open command leaves it: the preview's crop from the new picture,
  // the zoom fitted to the panes.
  ResetPreviewAndFit();
  ResultIsSource = true;
  Label4->clear();
  ResultName.clear();
  SourceAndResultHistorySteps();
}

void TForm1::HandleDroppedFile(const QString& path) {
  if (Busy) return;
  // Decode first: the step that keeps the picture before the drop is taken
  // only when there is a new one to replace it.
  std::optional<TDecodedFile> decoded = DecodeFileByName(path);
  if (!decoded) return;
  FileHistoryStep(hkSource);
  InstallFileByName(path, std::move(decoded->Picture));
  SourceName = DefaultPictureName;
  WriteStatusText(SourceName);
  if (Visible(Form4) && Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
}

// --- Download and the command line ---------------------------------------------

Bitmap24 TForm1::DownloadImage(const QString& url) {
  std::unique_ptr<PictureFetcher> own;
  PictureFetcher* fetcher = Seams.Fetcher;
  if (!fetcher) {
    own = std::make_unique<HttpPictureFetcher>();
    fetcher = own.get();
  }
  const TDownloadResult result = fetcher->Fetch(Utf8(url));
  if (!result.Ok) throw PictureFileError("The picture could not be downloaded: " + result.Error);
  const std::optional<TPictureKind> kind = SniffPictureKind(result.Body);
  if (!kind) throw PictureFileError(UnrecognizedFormatMessage);
  switch (*kind) {
    case TPictureKind::Jpeg: return DecodeJpeg(result.Body);
    case TPictureKind::Png: return DecodePng(result.Body);
    case TPictureKind::Bmp:
    case TPictureKind::Gif: break;
  }
  return DecodeWithQt(result.Body);
}

void TForm1::LoadImageatStartup() {
  const QString argument = FirstStartupArgument();
  // One file a start: the desktop starts the program once for each file.
  if (const QStringList rest = StartupArguments().mid(1); !rest.isEmpty())
    Dialogs::ShowMessage(MessageText("ArgumentsNotOpened", {Utf8(rest.join(", "))}));
  const auto notFetched = [&] { Dialogs::ShowMessage(MessageText("AddressNotFetched", {Utf8(argument)})); };
  switch (ClassifyStartupArgument(Utf8(argument))) {
    case TStartupArgument::Download: {
      SetAbortRendering(true);
      SetBrushMode(false);
      Bitmap24 picture = DownloadImage(argument);
      if (Visible(Form9)) Form9->close();
      if (Seams.ClearTextPreview) Seams.ClearTextPreview();
      InstallNewSource(std::move(picture));
      Pump::PumpEventsNow();
      WriteStatusText(DefaultPictureName);
      CenterImages();
      ResetPreviewAndFit();
      SourceAndResultHistorySteps();
      break;
    }
    case TStartupArgument::Picture:
      // Only "http://" downloads; another address is no file either.
      if (argument.contains("://")) {
        notFetched();
        break;
      }
      LoadImageFile(argument);
      OpenDialogFileName = argument;
      break;
    case TStartupArgument::ParameterFile: {
      if (!QFileInfo::exists(argument)) {
        Dialogs::ShowWarning("File not found");
        break;
      }
      if (Seams.ApplyStartupParameterFile) {
        Seams.ApplyStartupParameterFile(Utf8(argument));
      } else {
        // Nobody to apply it to yet; still tell the user when it is unreadable.
        const std::vector<uint8_t> bytes = ReadUserFile(Utf8(argument), TUserFileKind::ParameterFile);
        const TStartupParameterReading reading =
            ParseStartupParameterFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!reading.Ok) Dialogs::ShowWarning(reading.Message);
      }
      break;
    }
    case TStartupArgument::Script:
      // Into the script window, shown over the main window once that is up;
      // nothing runs by itself.
      if (Form14 && Form14->LoadStartupScript(argument))
        QTimer::singleShot(0, this, [this] { GuardedCall([this] { Script1Click(); }); });
      break;
    case TStartupArgument::Ignored: {
      if (argument.contains("://")) {
        notFetched();
        break;
      }
      // A picture under another name (photo.jpe, photo.jfif, a name without
      // extension, as the desktop sends for image/jpeg) opens by its content.
      const std::vector<uint8_t> bytes = ReadUserFile(Utf8(argument), TUserFileKind::Picture);
      const PictureFormat format = SniffPictureFormat(bytes);
      if (format != PictureFormat::Jpeg && format != PictureFormat::Png && format != PictureFormat::Bmp) {
        Dialogs::ShowMessage(MessageText("CannotOpenFileType", {Utf8(argument)}));
        break;
      }
      std::optional<TDecodedFile> decoded = DecodeFileByName(argument, true);
      InstallFileByName(argument, std::move(decoded->Picture));
      OpenDialogFileName = argument;
      break;
    }
    case TStartupArgument::None:
    case TStartupArgument::Silent: break;
  }
}

// --- Clipboard ----------------------------------------------------------------

void TForm1::Colleruneimagedepuislepressepapier1Click() {
  if (Busy || Visible(Form9)) return;
  // Decoded (and checked against the limits) before anything changes.
  if (std::optional<Bitmap24> pasted = ClipboardPicture()) {
    Image1 = std::move(*pasted);
    ScrollBox1->SetPicture(&Image1);
    SourceName = DefaultPictureName;
    ResultName.clear();
    if (Visible(Form11)) Form11->SourceReplaced();
  }
  Pump::PumpEventsNow();
  if (Image1.Width() != Image2.Width() || Image1.Height() != Image2.Height()) {
    Image2 = Image1;
    ScrollBox2->SetPicture(&Image2);
    ResultIsSource = true;
    Label4->clear();
    ResultName.clear();
  }
  SetZoom(100);
  if (Seams.ResetPreviewZoom) Seams.ResetPreviewZoom();
  SourceWidth = ResultWidth = Image1.Width();
  SourceHeight = ResultHeight = Image1.Height();
  ScrollBox1->SetPictureSize(SourceWidth, SourceHeight);
  ScrollBox2->SetPictureSize(ResultWidth, ResultHeight);
  WriteStatusText(SourceName);
  CenterImages();
  FileHistoryStep(hkSource);
  FileHistoryStep(hkResult);
  ShowParametersUnlessBatch();
  if (Seams.ResetPreviewPosition)
    Seams.ResetPreviewPosition(SourceWidth <= 200 ? 0 : SourceWidth / 2 - 100,
                                   SourceHeight <= 200 ? 0 : SourceHeight / 2 - 100);
  if (Form4) Form4->ShowSourceInPreview();
  if (Seams.ArmPreviewTimer) Seams.ArmPreviewTimer(500);
}

void TForm1::Copierledessindanslepressepapier1Click() {
  if (Busy || Visible(Form9)) return;
  SetZoom(100);
  PutPictureOnClipboard(Image2);
}

// --- Save -----------------------------------------------------------------------

std::optional<TFileDialogChoice> TForm1::RunSaveDialog(const QString& proposedName) {
  TFileDialogRequest request;
  request.Save = true;
  request.Folder = SaveFolder;
  request.FileName = QString::fromStdString(WithSaveExtension(Utf8(proposedName), TPictureKind::Jpeg));
  request.Filter = SaveFilter;
  request.FilterIndex = 1;
  request.DefaultExtension = "jpg";
  Pump::PumpEventsNow();
  std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  if (choice) SaveFolder = QFileInfo(choice->Path).absolutePath();
  return choice;
}

bool TForm1::SaveResultAs(const QString& chosenName, int filterIndex) {
  const TPictureKind kind =
      filterIndex == 2 ? TPictureKind::Png : (filterIndex == 3 ? TPictureKind::Bmp : TPictureKind::Jpeg);
  const std::string path = WithSaveExtension(Utf8(chosenName), kind);
  // Encoded before the question, written only after it: a declined question
  // or a failed encoding leaves the old file as it was.
  std::vector<uint8_t> bytes;
  if (kind == TPictureKind::Jpeg) {
    bytes = EncodeJpeg(Image2);
    PatchJfifDensity(bytes, ImageDpi);
  } else if (kind == TPictureKind::Png) {
    bytes = EncodeSavedPng(Image2);
  } else {
    bytes = EncodeBmp(Image2);
  }
  // A file that could not be replaced is said before the question is asked.
  CheckUserFileWritable(path);
  if (QFileInfo::exists(QString::fromStdString(path)) &&
      Dialogs::AskOkCancelWarning(InterfaceMessages.OverwriteFileMsg.toStdString(), "?") != TDialogAnswer::Ok)
    return false;
  WriteUserFile(path, bytes);
  return true;
}

void TForm1::Savepicture1Click() {
  Pump::PumpEventsNow();
  if (Busy) return;
  const bool parametersShown = Visible(Form4);
  if (parametersShown) Form4->setWindowOpacity(0.0);
  struct Restore {
    TForm1* form;
    bool parametersShown;
    ~Restore() {
      if (parametersShown && Form4) {
        Form4->show();
        Form4->setWindowOpacity(1.0);
      }
      form->raise();
    }
  } restore{this, parametersShown};
  SetZoom(100);
  // The proposed name carries the effect and its sliders.
  const std::array<int, 5> sliders = Form4 ? Form4->EffectParameters().SliderValues : std::array<int, 5>{};
  const QString effect = Form4 ? Form4->EffectName() : ResultName;
  const QString proposed =
      QString::fromStdString(ProposedSaveName(Utf8(SourceName), SaveParametersInFilename, Utf8(effect), sliders));
  if (const std::optional<TFileDialogChoice> choice = RunSaveDialog(proposed))
    SaveResultAs(choice->Path, choice->FilterIndex);
}

void TForm1::Saveinprogress1Click() {
  // The dialog and the questions come over the windows that stay on top.
  NormalizeTopmostWindows();
  struct Restore {
    ~Restore() { RestoreTopmostWindows(); }
  } restore;
  const QString proposed = QString::fromStdString(ProposedInProgressName(ProgressBar1->value(), Utf8(SourceName)));
  const std::optional<TFileDialogChoice> choice = RunSaveDialog(proposed);
  if (!choice) return;
  if (choice->FilterIndex == 1 && Visible(Form4)) Form4->close();
  SaveResultAs(choice->Path, choice->FilterIndex);
}

// --- Wallpaper ------------------------------------------------------------------

void TForm1::EnregistrerenfonddcranWindows1Click() {
  if (Busy) return;
  QString folder = Seams.WallpaperFolder;
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  const QString path = QDir(folder).absoluteFilePath("Vellumine.bmp");
  WriteUserFile(Utf8(path), EncodeBmp(Image2));
  Pump::PumpEventsNow();
  const std::string desktop = Seams.WallpaperDesktop.empty() ? CurrentDesktopName() : Seams.WallpaperDesktop;
  const TWallpaperResult result =
      SetDesktopWallpaper(Utf8(path), desktop, Seams.WallpaperRunner ? Seams.WallpaperRunner : ProgramRunner(RunProgram));
  if (result.Outcome != TWallpaperOutcome::Set) Dialogs::ShowWarning(result.Message);
}
