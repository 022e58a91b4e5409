// The parameters window's events: first activation and showing, the
// start-up parameter file, closing while work runs, the script window that
// follows a move, and the keys.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "automation/U_script.h"
#include "imageio/atomic_file.h"
#include "imaging/core/drawing.h"
#include "imaging/effects/paint_textures.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/program_host.h"
#include "mainwindow/toolbar.h"
#include "mainwindow/window_placement.h"
#include "mainwindow/pane.h"
#include "parameters/parameters_window_geometry.h"
#include "parameters/preview_chains.h"
#include "parameters/U_controls.h"
#include "parameters/parameter_file.h"
#include "parameters/startup_parameter_file.h"
#include "platform/up_down.h"
#include "platform/dialogs.h"
#include "platform/file_messages.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/timer.h"

// --- Window events ------------------------------------------------------------------------------

void TForm4::RunFirstActivation() {
  if (!FirstActivation) return;
  FirstActivation = false;
  CopyTextureTile(UpDown1->Position);
  const Bitmap24* source = SourcePicture();
  if (source) {
    PreviewLeft = FirstActivationPreviewLeft(source->Width());
    CopyRect(PreviewImage, {1, 1, 199, 199}, *source,
             {PreviewLeft, PreviewTop, PreviewLeft + 199, PreviewTop + 199});
  }
  DrawPreviewFrame(PreviewImage, 4);
  Image2->update();
  EnsurePaintTextures(TheRenderHost());
  setWindowOpacity(1.0);
}

void TForm4::ApplyStartupParameterFileAt(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    // Far larger than any parameter file: another kind of file, not read.
    if (RegularFileSize(path) > (1u << 20)) {
      Dialogs::ShowWarning(MessageText("NamedParameterFarTooLarge", {QuotedFileName(path)}));
      return;
    }
    bytes = ReadWholeFile(path);
  } catch (const std::system_error& e) {
    Dialogs::ShowWarning(e.code() == std::errc::no_such_file_or_directory
                             ? std::string(FileNotFoundMessage)
                             : ReadFailureMessage(e, path, TUserFileKind::ParameterFile));
    return;
  }
  const TStartupParameterReading reading = ParseStartupParameterFile(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), QuotedFileName(path));
  if (!reading.Ok) {
    Dialogs::ShowWarning(reading.Message);
    return;
  }
  ApplyStartupParameterFile(Selection, reading);
  FormActivate();
}

void TForm4::ShowStoredTexture() {
  // A remembered value the controls do not offer (a damaged settings file)
  // comes to the nearest they do.
  UpDown1->Position = std::clamp(TextureIndex, UpDown1->Min, UpDown1->Max);
  TextureIndex = UpDown1->Position;
  ComboBox2->setCurrentIndex(std::clamp(TextureStrength, 0, ComboBox2->count() - 1));
  TextureStrength = ComboBox2->currentIndex();
  WriteTextureLabel();
}

void TForm4::FormActivate() {
  ShowStoredTexture();
  RunFirstActivation();
}

void TForm4::PlaceByThePanes() {
  if (Placed || Collapsed || !Form1 || !Form1->isVisible() || !Form1->ScrollBox1 || !Form1->ScrollBox2) return;
  Placed = true;
  const auto onScreen = [](const QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return TRect{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
  };
  // Not framed yet at its first show: the main window's frame is the guess.
  const TFrameMargins m = FrameMarginsOf(*Form1);
  // The width the preview gives it for the effect, at once.
  SetClientWidth(ParametersClientWidth(Selection.CurrentEffect, BrushButtonWidth));
  const TPoint frame{width() + m.Left + m.Right, height() + m.Top + m.Bottom};
  const TPoint at = ParametersWindowPlace(frame, {x(), y()}, onScreen(Form1->ScrollBox1), onScreen(Form1->ScrollBox2),
                                          AvailableScreenArea(this));
  move(at.X, at.Y);
}

void TForm4::FormShow() {
  // The first show with the main window up: by the panes, not over both.
  PlaceByThePanes();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const int screenHeight = screen->availableGeometry().bottom() + 1;
    if (y() + 600 > screenHeight) move(x(), std::max(0, screenHeight - 600));
  }
  if (!Collapsed) KeepWindowOnScreen(*this);
  BringMainWindowForwardAfterShow();
  // Shown without being activated, the window still shows the remembered
  // texture (the settings file set it before any activation).
  ShowStoredTexture();
  const bool brushShowing = Form1 && Form1->BrushMode && Selection.CurrentEffect != MergeEffect;
  const Bitmap24* source = SourcePicture();
  if (!brushShowing && source) {
    CopyRect(PreviewImage, {1, 1, 199, 199}, *source, {PreviewLeft, PreviewTop, PreviewLeft + 199, PreviewTop + 199});
    Image2->update();
  }
  Go_Button->setFocus();
  Selection.FormShowSelection();
  SyncFromModel();
  // The window is shown at least once before anyone activates it; make it
  // visible then, not only at activation.
  RunFirstActivation();
  if (!brushShowing) ArmPreview(PreviewDelay::WindowShown);
}

void TForm4::BringMainWindowForwardAfterShow() {
  // Queued rather than done here with a pump of our own: a window whose
  // closing steps show this one is still open now, and events run from
  // inside the show would reach it half closed (its activation would hide
  // this window again). Queued, it also comes after the activation this
  // window gets from being shown.
  if (bringForwardQueued_) return;
  bringForwardQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        bringForwardQueued_ = false;
        // Hidden meanwhile, or shown modally (the main window takes no
        // input then): nothing to bring forward.
        if (!isVisible() || windowModality() != Qt::NonModal) return;
        if (!Form1 || !Form1->isVisible()) return;
        Form1->raise();
        Form1->activateWindow();
        if (Form1->Panel1) Form1->Panel1->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

void TForm4::showEvent(QShowEvent*) {
  if (Form1 && windowHandle() && Form1->windowHandle()) windowHandle()->setTransientParent(Form1->windowHandle());
  if (Panel1->property("animating").toBool()) return;
  GuardedCall([this] { FormShow(); });
}

void TForm4::hideEvent(QHideEvent*) {
  if (Selection.ListVisible) {
    Selection.HideList();
    SyncFromModel();
  }
}

void TForm4::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) GuardedCall([this] { FormActivate(); });
  QWidget::changeEvent(e);
}

void TForm4::closeEvent(QCloseEvent* e) {
  if (Busy() && !forceClose_) {
    SetAbort();
    ClosePending = true;
    Timer2->SetInterval(500);
    e->ignore();
    return;
  }
  forceClose_ = false;
  if (Form14 && Form14->isVisible()) Form14->close();
  if (PreviewBusy == 22) SetAbort();
  e->accept();
}

void TForm4::Timer2Timer() {
  Timer2->SetInterval(0);
  ClosePending = false;
  forceClose_ = true;
  close();
  forceClose_ = false;
}

void TForm4::moveEvent(QMoveEvent*) {
  if (isActiveWindow() && Form14 && Form14->isVisible()) {
    Form14->move(x() - Form14->frameGeometry().width(), y());
    KeepWindowOnScreen(*Form14);
  }
}

void TForm4::mouseMoveEvent(QMouseEvent*) {
  if (Selection.ListVisible) {
    Selection.HideList();
    SyncFromModel();
  }
}

bool TForm4::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Insert:
      if (Busy()) return true;
      if (SwitchWindowStyle) SwitchWindowStyle();
      if (Form1) {
        Form1->resize(Form1->width() - 1, Form1->height());
        Form1->resize(Form1->width() + 1, Form1->height());
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!Busy()) Button6Click();
      return true;
    case Qt::Key_Escape:
      if (!Selection.ListVisible) return false;
      Selection.KeyEscape();
      SyncFromModel();
      return true;
    case Qt::Key_Up:
      Selection.KeyUp();
      SyncFromModel();
      return true;
    case Qt::Key_Down:
      Selection.KeyDown();
      SyncFromModel();
      return true;
    default:
      return false;
  }
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == Edit1 && type == QEvent::MouseButtonPress) {
    GuardedCall([this] { Edit1Click(); });
    return true;
  }
  if (watched == CheckBox8 && type == QEvent::MouseButtonRelease) {
    GuardedCall([this] { CheckBox8MouseUp(); });
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    for (int slot = 0; slot < SliderRowCount; ++slot)
      if (watched == TrackBars[slot] && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Let the slider finish its own release first.
        QMetaObject::invokeMethod(this, [this, slot] { GuardedCall([&] { TBMouseUp(slot); }); },
                                  Qt::QueuedConnection);
        return false;
      }
    return false;
  }
  if (type != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  if (watched != this && watched != QApplication::focusWidget()) return false;
  bool used = false;
  GuardedCall([&] { used = FormKeyDown(static_cast<QKeyEvent*>(event)->key()); });
  return used;
}
