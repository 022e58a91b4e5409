#include "automation/U_batch.h"
#include "languages/language_bindings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <exception>
#include <vector>

#include "automation/batch_names.h"
#include "imageio/decode_progress.h"
#include "imageio/picture_codec.h"
#include "languages/language_text.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "parameters/U_controls.h"
#include "platform/file_messages.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/guard.h"
#include "platform/idle.h"
#include "platform/modal_window.h"
#include "platform/pump.h"
#include "platform/text_lines.h"
#include "platform/timer.h"
#include "platform/window_style.h"

TForm2* Form2 = nullptr;

namespace {

const char* const NoOutputFolderMsg = "Choose an output folder that exists.";
const char* const FolderBrowserTitle = "Select a directory";

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

QString WrittenCount(int n) {
  return n == 1 ? QStringLiteral("1 file was written.") : QString("%1 files were written.").arg(n);
}

QString FolderWithSeparator(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

void BindBatchTexts(TForm2& f) {
  TLanguageBinder bind(&f, TLanguageStep::Batch);
  bind.Text(f.Label1, 33);
  bind.Text(f.Label2, 34);
  bind.Text(f.CheckBox1, 35);
  bind.Title(&f, 36);
  bind.Text(f.Button1, 37);
  bind.Text(f.Button4, 38);
  bind.Text(f.Button5, 39);
}

}  // namespace

// What a run tells the user when it ends, in one message.
struct TForm2::TRunReport {
  int Written = 0;
  QStringList Skipped;          // why each input that could not be read or written was left out
  QStringList StoppedByMarker;  // renders the stop marker ended: not written
  QStringList Renamed;          // outputs that got a number
  QString StoppedAt;            // the picture a stop left unwritten
  QString Failure;              // what ended the run otherwise

  QString Text() const {
    QStringList parts;
    if (!Failure.isEmpty())
      parts << Failure + "\n" + WrittenCount(Written);
    else if (!StoppedAt.isEmpty())
      parts << "The batch run was stopped at " + StoppedAt + ".\n" + WrittenCount(Written);
    else
      parts << WrittenCount(Written);
    if (!Skipped.isEmpty()) parts << "These pictures were skipped:\n" + Skipped.join('\n');
    if (!StoppedByMarker.isEmpty())
      parts << "These pictures were stopped at the stop marker and not written:\n" + StoppedByMarker.join('\n');
    if (!Renamed.isEmpty())
      parts << "These results were numbered, as another file of the list has the same name:\n" + Renamed.join('\n');
    return parts.join("\n\n");
  }
};

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("Form2");
  const TLanguageText& english = EnglishTable();
  setWindowTitle(english.Line(36));
  Label1 = new QLabel(english.Line(33), this);
  Label1->setObjectName("Label1");
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1->setDragDropMode(QAbstractItemView::NoDragDrop);
  ListBox1->setAcceptDrops(true);
  ListBox1->viewport()->setAcceptDrops(true);
  ListBox1->installEventFilter(this);
  ListBox1->viewport()->installEventFilter(this);
  Label2 = new QLabel(english.Line(34), this);
  Label2->setObjectName("Label2");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  CheckBox1 = new QCheckBox(english.Line(35), this);
  CheckBox1->setObjectName("CheckBox1");
  Button1 = new QPushButton(english.Line(37), this);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("...", this);
  Button2->setObjectName("Button2");
  Button2->setFixedWidth(32);
  Button4 = new QPushButton(english.Line(38), this);
  Button4->setObjectName("Button4");
  Button5 = new QPushButton(english.Line(39), this);
  Button5->setObjectName("Button5");
  Timer1 = new TTimer(this);
  Timer1->OnTimer = [this] { Timer1Timer(); };

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 3);
  grid->addWidget(ListBox1, 1, 0, 1, 3);
  grid->addWidget(Button1, 2, 0);
  grid->addWidget(Label2, 3, 0, 1, 3);
  grid->addWidget(Edit1, 4, 0, 1, 2);
  grid->addWidget(Button2, 4, 2);
  grid->addWidget(CheckBox1, 5, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button4);
  buttons->addWidget(Button5);
  grid->addLayout(buttons, 6, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  resize(520, 420);

  auto guarded = [this](void (TForm2::*handler)()) { return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); }; };
  connect(Button1, &QPushButton::clicked, this, guarded(&TForm2::Button1Click));
  connect(Button2, &QPushButton::clicked, this, guarded(&TForm2::Button2Click));
  connect(Button4, &QPushButton::clicked, this, guarded(&TForm2::Button4Click));
  connect(Button5, &QPushButton::clicked, this, guarded(&TForm2::Button5Click));
  connect(Edit1, &QLineEdit::editingFinished, this, guarded(&TForm2::Edit1Exit));

  ShowModal = ShowWindowModally;
  WaitStep = [] {
    Pump::PumpEventsNow();
    Pump::Pause(1);
  };
  AbortRendering = false;
  SetStaysOnTop(this, true);
  if (Form1) Form1->PlugCommand("Batch1", this, {});
  BindBatchTexts(*this);
}

TForm2::~TForm2() {
  if (Form2 == this) Form2 = nullptr;
}

// --- The list and the folder ---------------------------------------------------------

void TForm2::FolderFromFile(const QString& path) {
  if (!Edit1->text().isEmpty()) return;
  Edit1->setText(FolderWithSeparator(QFileInfo(path).absolutePath()));
}

void TForm2::Button1Click() {
  if (running_ || (Form1 && Form1->Busy)) return;
  TFileDialogRequest request;
  request.Filter = BatchOpenFilter;
  request.Multiple = true;
  request.AnyCase = true;
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  if (!choice || choice->Paths.isEmpty()) return;
  ListBox1->addItems(choice->Paths);
  FolderFromFile(choice->Paths.first());
}

void TForm2::FilesDrop(const QStringList& paths) {
  if (running_ || paths.isEmpty()) return;
  ListBox1->addItems(paths);
  FolderFromFile(ListBox1->item(0)->text());
}

void TForm2::ListBox1KeyDown(int key) {
  if (key != Qt::Key_Delete || running_) return;
  for (int i = ListBox1->count() - 1; i >= 0; --i)
    if (ListBox1->item(i)->isSelected()) delete ListBox1->takeItem(i);
}

void TForm2::Button2Click() {
  if (running_ || (Form1 && Form1->Busy)) return;
  TFileDialogRequest request;
  request.ChooseFolder = true;
  request.Title = FolderBrowserTitle;
  if (QFileInfo(Edit1->text()).isDir()) request.Folder = Edit1->text();
  const std::optional<TFileDialogChoice> choice = FileDialogs::Run(this, request);
  if (!choice || choice->Path.isEmpty()) return;
  Edit1->setText(FolderWithSeparator(choice->Path));
}

void TForm2::Edit1Exit() {
  if (!Edit1->text().isEmpty() && !QFileInfo(Edit1->text()).isDir()) Edit1->clear();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (busyHeld_ && Form1 && !Form1->Busy && !Idle::Gated()) {
    // Between a render's end and the run taking Busy back, input waits for
    // nothing: it is dropped, as every command would refuse it during the run.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default: break;
    }
  }
  // Ctrl+A selects every file of the list, before the main window's
  // shortcut of the same keys can take it.
  if (watched == ListBox1 && event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    event->accept();
    return true;
  }
  if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) {
      GuardedCall([&] { ListBox1KeyDown(key); });
      return true;
    }
  }
  if (watched == ListBox1->viewport() || watched == ListBox1) {
    const auto localFiles = [](const QMimeData* data) {
      QStringList paths;
      if (!data || !data->hasUrls()) return paths;
      for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths << url.toLocalFile();
      return paths;
    };
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (running_ || localFiles(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList paths = localFiles(drop->mimeData());
      if (paths.isEmpty()) return false;
      drop->acceptProposedAction();
      GuardedCall([&] { FilesDrop(paths); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- One picture in, one result out --------------------------------------------------

void TForm2::OpenImage(const QString& path) {
  if (!Form1) return;
  const std::string name = Utf8(QFileInfo(path).fileName());
  const std::vector<uint8_t> bytes = ReadUserFile(Utf8(path), TUserFileKind::Picture);
  if (bytes.empty()) throw UserFileError(EmptyFileMessage(name));
  Bitmap24 picture;
  try {
    const DecodeProgressScope alive([](long long, long long) { Pump::PumpEventsWithoutInput(); });
    // The content decides the decoder: a mislabelled file still opens.
    picture = DecodePicture(bytes);
  } catch (const PictureFileError& e) {
    throw PictureFileError(NamedPictureMessage(e.what(), name));
  }
  Form1->InstallNewSource(std::move(picture));
  Form1->CenterImages();
  // The preview's crop comes from this picture, as after the open command,
  // not from a bigger one before it.
  TMainWindowSeams& hooks = Form1->Seams;
  if (hooks.ResetPreviewZoom) hooks.ResetPreviewZoom();
  if (hooks.ResetPreviewPosition) {
    const int w = Form1->SourceWidth, h = Form1->SourceHeight;
    hooks.ResetPreviewPosition(w <= 200 ? 0 : w / 2 - 100, h <= 200 ? 0 : h / 2 - 100);
  }
}

bool TForm2::SaveImage(const QString& outputPath) {
  if (!Form1) return false;
  if (QFileInfo::exists(outputPath) && !CheckBox1->isChecked()) return false;
  std::vector<uint8_t> bytes;
  switch (BatchOutputFormat(outputPath)) {
    case TBatchFormat::Jpeg: bytes = EncodeJpeg(Form1->Image2); break;
    case TBatchFormat::Png: bytes = EncodeSavedPng(Form1->Image2); break;
    case TBatchFormat::Bmp: bytes = EncodeBmp(Form1->Image2); break;
  }
  WriteUserFile(Utf8(outputPath), bytes);
  return true;
}

// --- The run ------------------------------------------------------------------------------

void TForm2::LockControls(bool locked) {
  for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Edit1, CheckBox1, Button1, Button2, Button5})
    w->setEnabled(!locked);
}

void TForm2::Button5Click() {
  if (running_ || !Form1 || Form1->Busy) return;
  if (ListBox1->count() == 0) {
    close();
    return;
  }
  const QString folder = Edit1->text();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    Dialogs::ShowWarning(NoOutputFolderMsg);
    return;
  }
  Run();
}

void TForm2::Run() {
  // The list as it is now; nothing added or removed later changes the run.
  QStringList inputs;
  for (int i = 0; i < ListBox1->count(); ++i) inputs << ListBox1->item(i)->text();
  const std::vector<TBatchOutput> outputs = BatchOutputNames(inputs, Edit1->text());
  TRunReport report;
  for (const TBatchOutput& o : outputs)
    if (o.Renamed) report.Renamed << o.Path;

  running_ = true;
  closeAfterRun_ = false;
  qApp->installEventFilter(this);
  LockControls(true);
  StopBatch = false;
  AbortRendering = false;
  if (Form4) Form4->hide();
  if (Form1->BrushMode) Form1->SetBrushMode(false);

  enum { Finished, Stopped, NothingRead, Failed } end = Finished;
  // The status line follows each input, so that the one left on the panes
  // at the end is named with its size.
  const auto openInput = [this, &inputs](int i) {
    OpenImage(inputs[i]);
    Form1->SourceName = inputs[i];
    Form1->OpenDialogFileName = inputs[i];
    Form1->WriteStatusText(inputs[i]);
  };
  // A file that cannot be read or written is left out with its reason, and
  // the run goes on with the next one.
  const auto skip = [&report](const std::exception& e) {
    report.Skipped << QString::fromStdString(GuardMessageFor(e));
  };
  try {
    const int count = static_cast<int>(inputs.size());
    // The effect is chosen on the first picture that can be read.
    int first = 0;
    for (; first < count; ++first) {
      try {
        openInput(first);
        break;
      } catch (const std::exception& e) {
        skip(e);
      }
    }
    if (first == count) end = NothingRead;
    if (end != NothingRead) {
      Form1->Timer1->SetInterval(0);
      if (Form4 && ShowModal) {
        // The parameters window opens over the middle of the main window, as
        // this one does: this one stays under it while the effect is chosen.
        struct OnTopAgain {
          TForm2* batch;
          ~OnTopAgain() { SetStaysOnTop(batch, true); }
        } onTopAgain{this};
        SetStaysOnTop(this, false);
        ShowModal(Form4);
        Form4->hide();
      }
      // Held for the whole run, so that no main-window command runs between files.
      Form1->Busy = true;
      busyHeld_ = true;
    }
    for (int i = first; i < count && end == Finished; ++i) {
      if (StopBatch) {
        report.StoppedAt = inputs[i];
        end = Stopped;
        break;
      }
      ListBox1->setCurrentRow(i, QItemSelectionModel::NoUpdate);
      if (i > 0) ListBox1->item(i - 1)->setSelected(false);
      ListBox1->item(i)->setSelected(true);
      if (i > first) {
        try {
          openInput(i);
        } catch (const std::exception& e) {
          skip(e);
          continue;
        }
      }
      // A render the stop marker ended leaves the flag set: the next one
      // must still start.
      AbortRendering = false;
      const int before = Form1->RenderCount();
      Form1->Timer1->SetInterval(100);
      Form1->Busy = true;
      while (Form1->RenderCount() == before && !StopBatch) WaitStep();
      if (Form1->RenderCount() == before) {
        Form1->Timer1->SetInterval(0);
        report.StoppedAt = inputs[i];
        end = Stopped;
        break;
      }
      Form1->Busy = true;
      Pump::PumpEventsNow();
      const TRenderOutcome outcome = Form1->LastRenderOutcome();
      if (outcome == roDone) {
        try {
          if (SaveImage(outputs[static_cast<size_t>(i)].Path)) ++report.Written;
        } catch (const std::exception& e) {
          skip(e);
        }
        Form1->OpenDialogFileName = inputs[i];
      } else if (outcome == roStopped && !StopBatch) {
        report.StoppedByMarker << inputs[i];
      } else {
        report.StoppedAt = inputs[i];
        end = Stopped;
        break;
      }
    }
  } catch (const std::exception& e) {
    // Anything else that fails ends the run; the list stays for another try.
    report.Failure = QString::fromStdString(GuardMessageFor(e));
    end = Failed;
  }

  running_ = false;
  busyHeld_ = false;
  qApp->removeEventFilter(this);
  Form1->Busy = false;
  Form1->Timer1->SetInterval(0);
  LockControls(false);
  // With no picture read the list stays for another try.
  if (end != NothingRead && end != Failed) {
    if (Form4) Form4->hide();
    ListBox1->clear();
  }
  if (end == Failed)
    Dialogs::ShowError(Utf8(report.Text()));
  else if (!report.Skipped.isEmpty())
    Dialogs::ShowWarning(Utf8(report.Text()));
  else
    Dialogs::ShowMessage(Utf8(report.Text()));
  if (end == Stopped || closeAfterRun_)
    Timer1->SetInterval(1000);
  else if (end == Finished)
    close();
}

void TForm2::Button4Click() {
  AbortRendering = true;
  StopBatch = true;
  // A running batch closes the window itself once its picture has ended.
  if (!running_) Timer1->SetInterval(1000);
}

void TForm2::Timer1Timer() {
  Timer1->SetInterval(0);
  if (running_) return;
  StopBatch = false;
  close();
}

// --- Showing, activation, closing -----------------------------------------------------

void TForm2::SetRotateShortcuts(bool on) {
  if (!Form1) return;
  if (QAction* a = Form1->Action("RotLeft1")) a->setShortcut(on ? QKeySequence("L") : QKeySequence());
  if (QAction* a = Form1->Action("RotRight1")) a->setShortcut(on ? QKeySequence("R") : QKeySequence());
}

void TForm2::FormActivate() {
  // A pending stop is kept: only a new run and the closing tick clear it.
  SetRotateShortcuts(false);
}

void TForm2::showEvent(QShowEvent* event) {
  // Only opening the window clears the flag: a window shown again because its
  // stay-on-top flag changed (around a question, in the final stage) leaves
  // the stop of the render under way as it is.
  if (!open_) {
    AbortRendering = false;
    // Where the other tool windows go, clear of the main window's menu and tool bar.
    PlaceToolWindow(*this, Form1);
  }
  open_ = true;
  SetRotateShortcuts(false);
  QWidget::showEvent(event);
}

void TForm2::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) GuardedCall([this] { FormActivate(); });
  QWidget::changeEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
  if (running_) {
    // Never inside a render: the run stops and closes the window itself.
    event->ignore();
    AbortRendering = true;
    StopBatch = true;
    closeAfterRun_ = true;
    return;
  }
  AbortRendering = false;
  if (Form1) Form1->Busy = false;
  open_ = false;
  QWidget::closeEvent(event);
}

void TForm2::hideEvent(QHideEvent* event) {
  SetRotateShortcuts(true);
  QWidget::hideEvent(event);
}
