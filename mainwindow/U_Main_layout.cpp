// The main window's parts and where they sit: the panes, the splitter
// between them, the tool bar, the status bar with its stop marker, and
// the layout that follows the window's size.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>

#include "mainwindow/U_Main.h"
#include "mainwindow/busy_pictures.h"
#include "mainwindow/pane.h"
#include "mainwindow/splitter_bar.h"
#include "mainwindow/toolbar.h"
#include "platform/guard.h"
#include "platform/pump.h"
#include "platform/timer.h"

namespace {

// The stop marker on the status bar, dragged along it.
class TStopMarker : public QWidget {
 public:
  // The fixed 20 by 12 size fits the triangle drawn in paintEvent, whose points lie between 4 and
  // 16 across and 2 and 11 down.
  explicit TStopMarker(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 12);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Only a left press starts a drag. Each handler forwards to Form1 and does nothing while Form1
  // is null.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && Form1) Form1->StopCursorMouseDown();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Converts the pointer from marker coordinates to status-bar coordinates by adding the
    // marker's own x. For example, a marker at x 200 with the pointer 7 pixels into it reports
    // 207. Without mouse tracking, Qt sends these moves only while a button is held.
    if (Form1) Form1->StopCursorMouseMove(x() + e->position().toPoint().x());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && Form1) Form1->StopCursorMouseUp();
  }
  // Fills a red triangle pointing down. With no pen, only the antialiased fill draws.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(220, 70, 60));
    p.setPen(Qt::NoPen);
    const QPointF tri[3] = {QPointF(4, 2), QPointF(16, 2), QPointF(10, 11)};
    p.drawPolygon(tri, 3);
  }
};

// A label that reports clicks (the zoom read-out).
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // While OnClick is empty, clicks on the label are ignored.
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

// Sets Panel2's fixed height and is passed to ComputePaneLayout. The status-bar children use it
// minus 4 (2 pixels of margin above and below) or minus 8 for the progress bar.
constexpr int StatusBarHeight = 22;

}  // namespace

void TForm1::BuildComponents() {
  ScrollBox1 = new TPane(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox2 = new TPane(this);
  ScrollBox2->setObjectName("ScrollBox2");
  // Both panes share one predicate that reads Busy each time it is called, so they always see the
  // current value.
  ScrollBox1->WorkRunning = ScrollBox2->WorkRunning = [this] { return Busy; };
  ScrollBox2->setToolTip(ResultPaneHint);
  ResizeImage = new TSplitterBar(this);
  ResizeImage->setObjectName("ResizeImage");

  Panel1 = new TToolbarPanel(this);
  Panel1->setObjectName("Panel1");
  // The hints follow the button numbering used elsewhere: commands 1 to 14 as in toolbarActions_,
  // then zoom out, 100% and zoom in as buttons 15, 16 and 17. The array size and the loop bound
  // must both stay 17.
  const char* hints[17] = {"Open a picture", "Save the drawing as...", "Copy drawing to clipboard",
                           "Paste image from clipboard", "Undo", "Redo", "Crop to selection",
                           "Modify source image", "Drawing parameters...", "Add text", "Print...",
                           "About Vellumine", "Online help", "How about a coffee?", "zoom \u2013",
                           "zoom 100%", "zoom +"};
  // fromUtf8 decodes the multi-byte en dash in the zoom-out hint.
  for (int i = 0; i < 17; ++i) Panel1->Hints[i] = QString::fromUtf8(hints[i]);
  // A button without a mapped command (the zoom buttons 15 to 17) is always enabled. A mapped
  // button follows its action, so disabling a command also disables its button.
  Panel1->ButtonEnabled = [this](int b) {
    const auto it = toolbarActions_.find(b);
    return it == toolbarActions_.end() || Action(it->second)->isEnabled();
  };
  Panel1->OnPress = [this](int b, Qt::MouseButton m) { GuardedCall([&] { ToolbarPress(b, m); }); };
  Panel1->OnRelease = [this](int b, Qt::MouseButton m) { GuardedCall([&] { ToolbarRelease(b, m); }); };
  // Only x is tested, so moving up or down never hides the edit. For example, with the edit at x
  // 300 and 56 wide, it hides when x is below 290 or above 366.
  Panel1->OnMove = [this](QPoint pos) {
    // Moving more than 10 pixels beside the zoom edit hides it.
    if (SkinEdit1->isVisible() &&
        (pos.x() < SkinEdit1->x() - 10 || pos.x() > SkinEdit1->x() + SkinEdit1->width() + 10))
      HideZoomEdit();
  };

  // The local keeps the TClickLabel type so OnClick can be set. Label2 then refers to the same
  // label, which shows the zoom and calls Label2Click when pressed.
  auto* label2 = new TClickLabel("100 %", Panel1);
  label2->OnClick = [this] { Label2Click(); };
  Label2 = label2;
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label2->setFixedSize(56, 20);
  // The zoom edit shares Label2's spot, because FormResize moves Label2 to the edit's x. It stays
  // hidden until asked for, and its events go through this window's event filter.
  SkinEdit1 = new QLineEdit(Panel1);
  SkinEdit1->setObjectName("SkinEdit1");
  SkinEdit1->setFixedSize(56, 22);
  SkinEdit1->setMaxLength(9);
  SkinEdit1->hide();
  SkinEdit1->installEventFilter(this);

  // The hidden slider holds the zoom between MinZoom and MaxZoom, starting at 100. Every value
  // change, whether from code or from the user, runs TrackBar3Change.
  TrackBar3 = new QSlider(Qt::Horizontal, this);
  TrackBar3->setObjectName("TrackBar3");
  TrackBar3->setRange(MinZoom, MaxZoom);
  TrackBar3->setValue(100);
  TrackBar3->hide();
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { GuardedCall([this] { TrackBar3Change(); }); });

  // Label1 keeps a fixed place at the left. The other status-bar children depend on the bar's
  // width, so FormResize places them.
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(StatusBarHeight);
  Label1 = new QLabel(SourceName, Panel2);
  Label1->setGeometry(8, 2, 600, StatusBarHeight - 4);
  Label3 = new QLabel("0%", Panel2);
  Label3->hide();
  Label4 = new QLabel(Panel2);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ProgressBar1 = new QProgressBar(Panel2);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  // StopPercentEdit is a plain label. PlaceStopMarker puts it just right of the 20-pixel marker,
  // and both start hidden.
  StopCursor = new TStopMarker(Panel2);
  StopCursor->setObjectName("StopCursor");
  StopPercentEdit = new QLabel("100", Panel2);
  StopPercentEdit->setObjectName("StopPercentEdit");
  StopCursor->hide();
  StopPercentEdit->hide();

  Image6 = new QLabel(this);
  Image6->setObjectName("Image6");
  Image6->hide();
  // The busy animation starts now, while its label is still hidden. If ShowBusyBarIn returns null,
  // nothing is started.
  if (QMovie* bar = ShowBusyBarIn(*Image6)) bar->start();
  Image7 = new QLabel(this);
  Image7->setObjectName("Image7");
  // Scaled contents let the veil stretch to whatever ResultCoverRect gives in FormResize.
  Image7->setPixmap(VeilPicture());
  Image7->setScaledContents(true);
  Image7->hide();

  // Timer1 and PercentTimer get no handler here.
  Timer1 = new TTimer(this);
  Timer2 = new TTimer(this);
  Timer3 = new TTimer(this);
  AccelTimer = new TTimer(this);
  MaxForm1Timer = new TTimer(this, 25, false);
  PercentTimer = new TTimer(this, 0, false);
  Timer2->OnTimer = [this] { Timer2Timer(); };
  Timer3->OnTimer = [this] { Timer3Timer(); };
  AccelTimer->OnTimer = [this] { AccelTimerTimer(); };
  MaxForm1Timer->OnTimer = [this] { MaxForm1TimerTimer(); };

  // Entering either pane hides the zoom edit and the tool-bar highlight. The result pane also runs
  // its own enter handler.
  ScrollBox1->OnMouseEnter = [this] {
    HideZoomEdit();
    Panel1->HideToolbarHighlight();
  };
  ScrollBox2->OnMouseEnter = [this] {
    HideZoomEdit();
    Panel1->HideToolbarHighlight();
    Image2MouseEnter();
  };
}

// --- Layout -----------------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent*) { FormResize(); }

void TForm1::FormResize() {
  const int cw = width(), ch = height();
  // The offset is clamped to the new width first, so shrinking the window cannot leave the
  // splitter outside it.
  SplitterOffset = ClampSplitterOffset(SplitterOffset, cw);
  // Until BuildMenus creates the bars, the menu height is 0 and the layout starts at the top. Both
  // bars get the same rectangle.
  const int menuHeight = ActionMainMenuBar1 ? ActionMainMenuBar1->sizeHint().height() : 0;
  if (ActionMainMenuBar1) {
    ActionMainMenuBar1->setGeometry(0, 0, cw, menuHeight);
    ActionMainMenuBar2->setGeometry(0, 0, cw, menuHeight);
  }
  const TPaneLayout l =
      ComputePaneLayout(cw, ch, menuHeight, TToolbarPanel::PanelHeight, StatusBarHeight, SplitterOffset);
  auto toQ = [](const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); };
  ResizeImage->setGeometry(toQ(l.Splitter));
  Panel1->setGeometry(toQ(l.Toolbar));
  const int icon15 = Panel1->IconLeft(15);
  // The edit's right edge sits 24 pixels left of icon 15 and is centred in the tool bar's height.
  // For example, with icon 15 at 500 and the edit 56 wide, the edit goes to x 444.
  SkinEdit1->move(icon15 - 24 - SkinEdit1->width(), (TToolbarPanel::PanelHeight - SkinEdit1->height()) / 2);
  Label2->move(SkinEdit1->x(), (TToolbarPanel::PanelHeight - Label2->height()) / 2);
  ScrollBox2->setGeometry(toQ(l.ResultPane));
  ScrollBox1->setGeometry(toQ(l.SourcePane));
  // Each pane gets the whole window width for its hatch, not its own width.
  ScrollBox1->SetHatchWidth(cw);
  ScrollBox2->SetHatchWidth(cw);
  // Lowering the splitter puts it beneath its sibling widgets, so where they overlap it the
  // siblings show.
  ResizeImage->lower();
  // CenterImages runs only after both panes have their new geometry.
  CenterImages();
  Panel2->setGeometry(toQ(l.StatusBar));
  // With an 800-wide bar, Label4 spans 492 to 792, leaving an 8-pixel right margin. The progress
  // bar spans 8 to 408, and Label3 starts at 424.
  Label4->setGeometry(Panel2->width() - 308, 2, 300, StatusBarHeight - 4);
  ProgressBar1->setGeometry(8, 4, Panel2->width() / 2, StatusBarHeight - 8);
  Label3->setGeometry(Panel2->width() / 2 + 16, 2, 60, StatusBarHeight - 4);

  const TPanePicture result = ScrollBox2->Picture();
  // Centres the busy animation on the result picture in window coordinates: pane origin, plus
  // picture offset, plus half the picture, minus half the label.
  Image6->move(ScrollBox2->x() + result.Left + result.Width / 2 - Image6->width() / 2,
               ScrollBox2->y() + result.Top + result.Height / 2 - Image6->height() / 2);
  Image7->setGeometry(ResultCoverRect());
  PlaceStopMarker();
  PlaceReflections();
  // The frames drawn in paintEvent follow the children's new geometry, so the window repaints.
  update();
}

// The veil covers only the visible part of the result picture. For example, a pane at (0,60) of
// 400 by 300 with the picture at Left -100, Top 20, 600 by 200 gives (0,80) of 400 by 200.
QRect TForm1::ResultCoverRect() const {
  const TPanePicture result = ScrollBox2->Picture();
  const QRect picture(ScrollBox2->x() + result.Left, ScrollBox2->y() + result.Top, result.Width, result.Height);
  return picture.intersected(ScrollBox2->geometry());
}

void TForm1::PlaceStopMarker() {
  // The marker sits 2 pixels down. Raising it keeps it above the progress bar and labels, so it
  // can still be grabbed.
  StopCursor->move(StopMarkerLeft(StopPercentage, Panel2->width(), Panel2->x()), -2 + 4);
  StopCursor->raise();
  StopPercentEdit->move(StopCursor->x() + 20, 3);
}

void TForm1::paintEvent(QPaintEvent*) {
  // The four frames one pixel outside the tool bar, the panes and the status bar.
  QPainter p(this);
  p.setPen(QColor(200, 196, 196));
  // adjusted(-1,-1,0,0) widens each rectangle so that the one-pixel outline drawn by drawRect
  // falls just outside the widget on all four sides.
  for (const QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(ScrollBox1),
                           static_cast<QWidget*>(ScrollBox2), Panel2})
    p.drawRect(w->geometry().adjusted(-1, -1, 0, 0));
  writezoomvalue();
}

// --- The splitter -----------------------------------------------------------------

void TForm1::SplitterSweep(int oldLeft, int newLeft) {
  // A double line sweeps across the pane that shrinks.
  TPane* pane = newLeft > oldLeft ? ScrollBox2 : ScrollBox1;
  // The guide moves 75 pixels per step. For example, from 100 to 300 it draws at 100, 175 and 250.
  // Equal positions draw nothing.
  const int step = newLeft > oldLeft ? 75 : -75;
  for (int x = oldLeft; step > 0 ? x < newLeft : x > newLeft; x += step) {
    pane->SetGuideLine(std::max(0, x - pane->x()), true);
    // Repainting and pumping events at each step makes the sweep visible before this call returns.
    // The final -1 removes the guide.
    pane->repaint();
    Pump::PumpEventsNow();
  }
  pane->SetGuideLine(-1);
}

// Moves with no left button are ignored. Both guides are cleared, so only one shows at a time.
void TForm1::ResizeImageMouseMove(int x, bool leftHeld) {
  if (!leftHeld) return;
  ScrollBox1->SetGuideLine(-1);
  ScrollBox2->SetGuideLine(-1);
  // A negative x means the pointer is left of the splitter. The source pane's guide then sits that
  // far in from its right edge: a 400-wide pane with x -50 puts it at 350. Otherwise the guide
  // goes in the result pane at x minus 8.
  if (x < 0)
    ScrollBox1->SetGuideLine(std::max(0, ScrollBox1->width() + x));
  else
    ScrollBox2->SetGuideLine(x - 8);
}

void TForm1::ResizeImageMouseUp(int x) {
  ScrollBox1->SetGuideLine(-1);
  ScrollBox2->SetGuideLine(-1);
  // The mouse-up that follows a double-click finds the mark set by ResizeImageDblClick and resets
  // the offset to 0.
  if (SplitterOffset == SplitterDoubleClick)
    SplitterOffset = 0;
  else
    SplitterOffset = width() / 2 - ResizeImage->x() - x;
  FormResize();
}

// This only marks the double-click. The mouse-up after it does the reset.
void TForm1::ResizeImageDblClick() { SplitterOffset = SplitterDoubleClick; }
