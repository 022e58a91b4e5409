/*
 * Builds and drives the add-text tool window, which draws a live, movable line of text over the
 * result picture and burns it in on OK. Edit1, the font and colour dialogs and the two position
 * scroll bars all lead to Edit1Change. Edit1Change sets the scroll bars' minima, lets SetPos place
 * the text for the chosen anchor, then erases live_ and composes it again as an overlay on
 * ScrollBox2. The main window reaches the window through seams for dragging, clearing and adding
 * the text, and through a "[Text]" settings section read by ApplySettings and written by
 * CollectSettings. While the window is shown it takes the shortcuts of four main-window actions
 * and gives them back when it closes.
 */
#include "tools/U_text.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "languages/language_bindings.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/window_placement.h"
#include "mainwindow/history.h"
#include "mainwindow/pane.h"
#include "mainwindow/settings_file.h"
#include "parameters/effect_catalogue.h"
#include "platform/font_colour_dialogs.h"
#include "platform/guard.h"
#include "platform/modal_window.h"
#include "platform/pump.h"

// The destructor resets this to null when it points at the window being destroyed.
TForm9* Form9 = nullptr;

namespace {

// English caption by catalogue index, used at construction before BindAddTextTexts binds the
// texts.
QString Line(int n) { return QString::fromStdString(EnglishCatalogueLine(n)); }

constexpr const char* DefaultFamily = "DejaVu Sans";
// Used when TextSize is not positive and when settings give a size outside 1..MaxTextPoints.
constexpr int DefaultPoints = 12;
// Sizes a settings file may give; anything else keeps the default.
constexpr int MaxTextPoints = 500;

// The main window's commands that a typed letter or a paste in this window
// must not reach, with the keys they get back.
struct TTakenShortcut {
  const char* Action;
  const char* Keys;
};
// TakeShortcuts clears each named action's key sequence and GiveShortcutsBack parses Keys back
// into it; an action the main window does not find is skipped both times.
constexpr TTakenShortcut TakenShortcuts[] = {
    {"Collerpressepapier1", "Ctrl+V"}, {"Copierpressepapier1", "Ctrl+C"}, {"RotLeft1", "L"}, {"RotRight1", "R"}};

// Resets a flag however the scope is left.
struct FlagScope {
  // Sets the flag on construction and clears it in the destructor, so Edit1Change's guard is reset
  // on every exit, exceptions included.
  bool& flag;
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};

void BindAddTextTexts(TForm9& f) {
  TLanguageBinder bind(&f, TLanguageStep::AddText);
  bind.Ok(f.Button1);
  bind.Title(&f, 138);
  bind.Text(f.Label1, 139);
  bind.Text(f.BitBtn1, 140);
  bind.Text(f.BitBtn2, 141);
  bind.Items(f.ComboBox1, {142, 143, 144, 145, 146, 147, 148, 149, 150, 151});
  bind.Text(f.CheckBox1, 152);
  bind.Text(f.Button3, 137);
}

}  // namespace

TTextFont DefaultTextFont() {
  TTextFont f;
  f.Family = DefaultFamily;
  f.Points = DefaultPoints;
  f.Color = clWhite;
  return f;
}

// A blank or whitespace-only name, or one QFontDatabase does not know, falls back to
// DefaultFamily; for example "  " gives DefaultFamily.
QString InstalledFamilyOr(const QString& family) {
  if (!family.trimmed().isEmpty() && QFontDatabase::hasFamily(family)) return family;
  return DefaultFamily;
}

TForm9::TForm9(QWidget* parent) : QWidget(parent, Qt::Tool), Font(DefaultTextFont()) {
  setObjectName("Form9");
  setWindowTitle(Line(138));
  setFixedSize(440, 214);

  Label1 = new QLabel(Line(139), this);
  Label1->setGeometry(12, 14, 90, 22);
  Edit1 = new QLineEdit("Vellumine", this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(104, 12, 324, 24);

  BitBtn1 = new QPushButton(Line(140), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(12, 48, 100, 28);
  BitBtn2 = new QPushButton(Line(141), this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(120, 48, 100, 28);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(228, 48, 200, 28);
  for (const char* item : {"User defined", "Top left", "Top middle", "Top right", "Middle left", "Middle",
                           "Midlle right", "Bottom left", "Bottom middle", "Bottom right"})
    ComboBox1->addItem(item);
  // This is only the starting anchor; FormActivate replaces it with a valid AnchorIndex.
  ComboBox1->setCurrentIndex(anBottomRight);

  CheckBox1 = new QCheckBox("Add shadow", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(12, 84, 300, 22);
  CheckBox1->setChecked(true);

  // Both bars run 0..100 until FormActivate sets their minimum and maximum. The event filter lets
  // hovering a bar switch the anchor to user-defined.
  auto bar = [this](const char* name, int y) {
    auto* b = new QScrollBar(Qt::Horizontal, this);
    b->setObjectName(name);
    b->setGeometry(34, y, 310, 20);
    b->setRange(0, 100);
    b->installEventFilter(this);
    return b;
  };
  auto edit = [this](const char* name, int y) {
    auto* e = new QLineEdit("0", this);
    e->setObjectName(name);
    e->setGeometry(352, y - 2, 76, 24);
    e->installEventFilter(this);
    return e;
  };
  auto* xLabel = new QLabel("x", this);
  xLabel->setGeometry(14, 114, 16, 20);
  ScrollBar1 = bar("ScrollBar1", 114);
  Edit2 = edit("Edit2", 114);
  auto* yLabel = new QLabel("y", this);
  yLabel->setGeometry(14, 142, 16, 20);
  ScrollBar2 = bar("ScrollBar2", 142);
  Edit3 = edit("Edit3", 142);

  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(328, 176, 100, 28);
  Button3 = new QPushButton(Line(137), this);
  Button3->setObjectName("Button3");
  Button3->setGeometry(220, 176, 100, 28);

  // Wraps a member handler so that it runs inside GuardedCall.
  auto guarded = [this](void (TForm9::*handler)()) {
    return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); };
  };
  connect(Edit1, &QLineEdit::textChanged, this, guarded(&TForm9::Edit1Change));
  // activated fires only on a user's choice, so setCurrentIndex in FormActivate and
  // MakeUserDefined never calls ComboBox1Change.
  connect(ComboBox1, &QComboBox::activated, this, guarded(&TForm9::ComboBox1Change));
  connect(ScrollBar1, &QScrollBar::valueChanged, this, guarded(&TForm9::ScrollBar1Change));
  connect(ScrollBar2, &QScrollBar::valueChanged, this, guarded(&TForm9::ScrollBar2Change));
  // textEdited fires only on typing, so the setText calls made by the scroll-bar handlers never
  // reach ReadEdit.
  connect(Edit2, &QLineEdit::textEdited, this, guarded(&TForm9::Edit2Change));
  connect(Edit3, &QLineEdit::textEdited, this, guarded(&TForm9::Edit3Change));
  connect(CheckBox1, &QCheckBox::clicked, this, guarded(&TForm9::CheckBox1Click));
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TForm9::BitBtn1Click));
  connect(BitBtn2, &QPushButton::clicked, this, guarded(&TForm9::BitBtn2Click));
  connect(Button1, &QPushButton::clicked, this, guarded(&TForm9::Button1Click));
  connect(Button3, &QPushButton::clicked, this, guarded(&TForm9::Button3Click));

  // The seams are wired only when a main window exists, and the destructor sets each one back to
  // null.
  if (Form1) {
    TMainWindowSeams& seams = Form1->Seams;
    seams.TextDragVisible = [this] { return isVisible(); };
    seams.TextDragBox = [this] { return TextBox(); };
    seams.TextDragMoveTo = [this](int px, int py) { MoveTextTo(px, py); };
    seams.TextDragUserDefined = [this] { MakeUserDefined(); };
    seams.ClearTextPreview = [this] { ClearTextPreview(); };
    seams.AddText = [this] { AddTextToResult(); };
    // The returned handle is kept so that the destructor can remove this section.
    settingsSection_ = Form1->WindowSettings.Add(
        {"[Text]", [this](const TSettings& s) { ApplySettings(s); }, [this](TSettings& s) { CollectSettings(s); }});
    Form1->PlugCommand("AjouterTexte1", this, {});
  }
  BindAddTextTexts(*this);
  // Esc closes it as "Cancel" does: the live text goes, the shortcuts come back.
  CloseOnEscape(this);
}

TForm9::~TForm9() {
  if (Form1) {
    // The overlay painter captures this, so it is removed while this object is destroyed.
    if (Form1->ScrollBox2) Form1->ScrollBox2->SetOverlay(olText, {});
    if (shortcutsTaken_) GiveShortcutsBack();
    TMainWindowSeams& seams = Form1->Seams;
    seams.TextDragVisible = nullptr;
    seams.TextDragBox = nullptr;
    seams.TextDragMoveTo = nullptr;
    seams.TextDragUserDefined = nullptr;
    seams.ClearTextPreview = nullptr;
    seams.AddText = nullptr;
    Form1->WindowSettings.Remove(settingsSection_);
  }
  if (Form9 == this) Form9 = nullptr;
}

// --- Measures --------------------------------------------------------------------

TTextMetrics TForm9::Metrics() const {
  // Width of the text alone and with a trailing blank, both in the current Font, plus the plain
  // line's height. Look draws the text with the trailing blank.
  const QString text = Edit1->text();
  const TTextExtent plain = MeasureTextLine(text, Font);
  const TTextExtent blank = MeasureTextLine(text + " ", Font);
  return {plain.Width, blank.Width, plain.Height};
}

TRect TForm9::TextBox() const {
  const TTextMetrics m = Metrics();
  // Built from TextX and TextY as WriteText last set them.
  return {TextX, TextY, TextX + m.Width, TextY + m.Height};
}

TLiveTextLook TForm9::Look() const { return {Edit1->text() + " ", Font, CheckBox1->isChecked()}; }

// --- Activation and the text change ----------------------------------------------

void TForm9::FormActivate() {
  if (!Form1) return;
  // TextColor -1 means no colour was remembered, so the text is white.
  const TColor colour = TextColor == -1 ? clWhite : static_cast<TColor>(TextColor);
  Font.Color = colour;
  DialogColor = colour;
  // An AnchorIndex outside 0..TextAnchorCount-1, -1 included, gives bottom right.
  ComboBox1->setCurrentIndex(AnchorIndex >= 0 && AnchorIndex < TextAnchorCount ? AnchorIndex : anBottomRight);
  Font.Points = TextSize > 0 ? TextSize : DefaultPoints;
  // Once the preview has been drawn, a new activation only redraws; bar ranges and user positions
  // stay as they are.
  if (TextPreviewDrawn) {
    Edit1Change();
    return;
  }
  // Minima are set before maxima. Each maximum is at least its minimum, so the range stays valid
  // on a result smaller than the text.
  SetPositionMinima();
  ScrollBar1->setMaximum(std::max(ScrollBar1->minimum(), Form1->ResultWidth));
  ScrollBar2->setMaximum(std::max(ScrollBar2->minimum(), Form1->ResultHeight));
  if (ComboBox1->currentIndex() == anUserDefined) {
    // A value of -1 means no remembered position, and the bar keeps its value.
    if (UserX >= 0) ScrollBar1->setValue(UserX);
    if (UserY >= 0) ScrollBar2->setValue(UserY);
  }
  TextPreviewDrawn = true;
  Edit2->setText(QString::number(ScrollBar1->value()));
  Edit3->setText(QString::number(ScrollBar2->value()));
  // Until now Edit1Change returned at once, so the bar changes above drew nothing; from here on
  // every change draws.
  Activated = true;
  Edit1Change();
}

void TForm9::SetPositionMinima() {
  const TTextMetrics m = Metrics();
  ScrollBar1->setMinimum(PositionMinimum(m.Width));
  ScrollBar2->setMinimum(PositionMinimum(m.Height));
}

void TForm9::Edit1Change() {
  // The scroll bars' own changes come back here while this runs; the one
  // drawing at the end covers them.
  if (!Activated || changing_ || !Form1) return;
  const FlagScope scope(changing_);
  SetPositionMinima();
  SetPos();
  EraseText();
  WriteText();
}

void TForm9::SetPos() {
  if (!Form1) return;
  const TTextPlacementArea area{Form1->EffectParameters().UseFrame, Form1->ResultWidth, Form1->ResultHeight,
                                Form1->SourceWidth, Form1->SourceHeight};
  const bool italicOnly = Font.Italic && !Font.Bold && !Font.Underline && !Font.Strikeout;
  const TTextPosition p =
      ::SetPos(ComboBox1->currentIndex(), area, Metrics(), italicOnly, {ScrollBar1->value(), ScrollBar2->value()});
  ScrollBar1->setValue(p.X);
  ScrollBar2->setValue(p.Y);
}

// --- The live text ------------------------------------------------------------------

void TForm9::RepaintResultRect(const TRect& r) {
  // Empty or inverted rectangles are never sent for repainting.
  if (Form1 && Form1->ScrollBox2 && r.Width() > 0 && r.Height() > 0)
    Form1->ScrollBox2->UpdatePictureRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TForm9::InstallOverlay() {
  // Installed once; later calls return while the text overlay is there.
  if (!Form1 || !Form1->ScrollBox2 || Form1->ScrollBox2->HasOverlay(olText)) return;
  Form1->ScrollBox2->SetOverlay(olText, [this](QPainter& painter, double, const QRectF& exposed) {
    if (!Form1) return;
    // An undo, a swap, a render or a new picture may have changed what lies
    // under the text: the block follows the result.
    // Nothing may leave a paint: a block that cannot be made is not shown.
    try {
      live_.Refresh(Form1->Image2);
    } catch (const std::exception&) {
      live_.Clear();
    }
    live_.Paint(painter, exposed);
  });
}

void TForm9::WriteText() {
  if (!Form1) return;
  const QString text = Edit1->text();
  const TTextExtent blank = MeasureTextLine(text + " ", Font);
  // Bar value minus the text offset, stored for TextBox and for OK's final draw.
  TextX = ScrollBar1->value() - TextOffsetX;
  TextY = ScrollBar2->value() - TextOffsetY;
  // The padded extent plus 50 pixels across and 20 down. For example, a 120 x 18 extent at 90,30
  // gives the box 90,30 to 260,68.
  const TRect box{TextX, TextY, TextX + blank.Width + 50, TextY + blank.Height + 20};
  live_.Compose(Form1->Image2, box, Look());
  InstallOverlay();
  RepaintResultRect(live_.Box());
}

void TForm9::EraseText() {
  // The old box is read for repainting before Clear empties live_.
  RepaintResultRect(live_.Box());
  live_.Clear();
}

void TForm9::DropLiveText() {
  EraseText();
  if (Form1 && Form1->ScrollBox2) Form1->ScrollBox2->SetOverlay(olText, {});
}

void TForm9::ClearTextPreview() {
  DropLiveText();
  TextPreviewDrawn = false;
}

// --- OK, Cancel, closing -------------------------------------------------------------

void TForm9::Button1Click() {
  if (!Form1) return;
  // The live copy is erased first; the text is then drawn into Image2 itself at the last composed
  // TextX and TextY, and the step goes into the result history.
  EraseText();
  WriteTextWithShadow(Form1->Image2, TextX, TextY, Look());
  if (Form1->ScrollBox2) Form1->ScrollBox2->PictureChanged();
  ClearTextPreview();
  Form1->SaveToHistory(hkResult);
  close();
}

void TForm9::Button3Click() { close(); }

// Runs on every close and from AddTextToResult; GiveShortcutsBack does nothing once the shortcuts
// are back.
void TForm9::Finish() {
  ClearTextPreview();
  GiveShortcutsBack();
}

void TForm9::AddTextToResult() {
  // Activation first puts the remembered font, colour, anchor and position into the controls, even
  // for a hidden window.
  FormActivate();
  Button1Click();
  Finish();
}

// Fits the bar maxima to the result size, never below the minima, and moves both bars to 0;
// QScrollBar clamps 0 up to a positive minimum.
void TForm9::ResetPositionBars() {
  if (!Form1) return;
  ScrollBar1->setMaximum(std::max(ScrollBar1->minimum(), Form1->ResultWidth));
  ScrollBar2->setMaximum(std::max(ScrollBar2->minimum(), Form1->ResultHeight));
  ScrollBar1->setValue(0);
  ScrollBar2->setValue(0);
}

void TForm9::TakeShortcuts() {
  if (!Form1 || shortcutsTaken_) return;
  for (const TTakenShortcut& s : TakenShortcuts)
    if (QAction* a = Form1->Action(s.Action)) a->setShortcut(QKeySequence());
  shortcutsTaken_ = true;
}

void TForm9::GiveShortcutsBack() {
  if (!Form1 || !shortcutsTaken_) return;
  for (const TTakenShortcut& s : TakenShortcuts)
    if (QAction* a = Form1->Action(s.Action)) a->setShortcut(QKeySequence(s.Keys));
  shortcutsTaken_ = false;
}

void TForm9::showEvent(QShowEvent* event) {
  PlaceToolWindow(*this, Form1);
  QWidget::showEvent(event);
  GuardedCall([this] {
    TakeShortcuts();
    FormActivate();
  });
}

void TForm9::closeEvent(QCloseEvent* event) {
  GuardedCall([this] { Finish(); });
  event->accept();
}

// --- Controls ------------------------------------------------------------------------

void TForm9::ComboBox1Change() {
  AnchorIndex = ComboBox1->currentIndex();
  SetPos();
}

void TForm9::ScrollBar1Change() {
  Edit2->setText(QString::number(ScrollBar1->value()));
  UserX = ScrollBar1->value();
  if (isVisible()) Edit1Change();
}

void TForm9::ScrollBar2Change() {
  Edit3->setText(QString::number(ScrollBar2->value()));
  UserY = ScrollBar2->value();
  if (isVisible()) Edit1Change();
}

void TForm9::ReadEdit(QLineEdit* edit, QScrollBar* bar) {
  // ReadPositionEdit decides: the bar moves only when Moves is set, and the edit is rewritten only
  // when Shown is not empty.
  const TPositionEdit e = ReadPositionEdit(edit->text().toStdString(), bar->value(), bar->maximum());
  if (e.Moves) bar->setValue(e.Position);
  if (!e.Shown.empty()) edit->setText(QString::fromStdString(e.Shown));
}

void TForm9::Edit2Change() { ReadEdit(Edit2, ScrollBar1); }
void TForm9::Edit3Change() { ReadEdit(Edit3, ScrollBar2); }

void TForm9::CheckBox1Click() { Edit1Change(); }

void TForm9::MakeUserDefined() {
  ComboBox1->setCurrentIndex(anUserDefined);
  // setCurrentIndex does not emit activated, so AnchorIndex is updated here as well.
  AnchorIndex = anUserDefined;
}

void TForm9::MoveTextTo(int px, int py) {
  const TTextMetrics m = Metrics();
  // Centres the text on the point. A text 80 x 20 at 200,100 gives bar values 160,90, which
  // QScrollBar clamps to its range.
  ScrollBar1->setValue(px - m.Width / 2);
  ScrollBar2->setValue(py - m.Height / 2);
  Edit2->setText(QString::number(ScrollBar1->value()));
  Edit3->setText(QString::number(ScrollBar2->value()));
}

void TForm9::BitBtn1Click() {
  hide();
  // Events are processed so that the window is hidden before the dialog opens; the ChooseFont seam
  // replaces the dialog when it is set.
  Pump::PumpEventsNow();
  const std::optional<TTextFont> chosen = ChooseFont ? ChooseFont(Font) : ChooseTextFont(this, Font);
  if (chosen) {
    const TColor colour = Font.Color;
    Font = *chosen;
    Font.Color = colour;  // the font dialog has no colour of its own here
    Font.Family = InstalledFamilyOr(Font.Family);
    // Sizes are clamped to 1..MaxTextPoints; for example, 800 becomes 500.
    Font.Points = std::clamp(Font.Points, 1, MaxTextPoints);
    DialogColor = Font.Color;
    TextColor = static_cast<int>(Font.Color);
    TextSize = Font.Points;
    Edit1Change();
  }
  show();
}

void TForm9::BitBtn2Click() {
  hide();
  // The ChooseColour seam replaces the colour dialog when it is set. Cancelling leaves the font
  // and the live text unchanged.
  const std::optional<TColor> chosen = ChooseColour ? ChooseColour(DialogColor) : ::ChooseColour(this, DialogColor);
  if (chosen) {
    Font.Color = *chosen;
    DialogColor = *chosen;
    TextColor = static_cast<int>(*chosen);
    Edit1Change();
  }
  show();
}

bool TForm9::eventFilter(QObject* watched, QEvent* event) {
  const bool entered = event->type() == QEvent::Enter && (watched == ScrollBar1 || watched == ScrollBar2);
  const bool focused = event->type() == QEvent::FocusIn && (watched == Edit2 || watched == Edit3);
  // Entering either bar or focusing either edit makes the anchor user-defined, so later moves are
  // not overridden by SetPos.
  if (entered || focused) GuardedCall([this] { MakeUserDefined(); });
  // The base result is returned, so the events still reach the bars and edits.
  return QWidget::eventFilter(watched, event);
}

// --- Settings --------------------------------------------------------------------------

void TForm9::ApplySettings(const TSettings& s) {
  if (s.Text) Edit1->setText(QString::fromStdString(*s.Text));
  // Out-of-range values become -1, which FormActivate reads as not set. UserX and UserY below -1
  // become -1.
  AnchorIndex = s.AnchorIndex >= 0 && s.AnchorIndex < TextAnchorCount ? s.AnchorIndex : -1;
  UserX = std::max(-1, s.UserX);
  UserY = std::max(-1, s.UserY);
  if (s.FontName) Font.Family = InstalledFamilyOr(QString::fromStdString(*s.FontName));
  if (s.TextSize >= 1 && s.TextSize <= MaxTextPoints) {
    Font.Points = s.TextSize;
    TextSize = s.TextSize;
  } else {
    Font.Points = DefaultPoints;
    TextSize = -1;
  }
  Font.Bold = s.FontBold;
  Font.Italic = s.FontItalic;
  Font.Underline = s.FontUnderline;
  Font.Strikeout = s.FontStrikeout;
  // Only values in 0..0xFFFFFF are kept; anything else becomes -1, which means white.
  TextColor = s.TextColor >= 0 && s.TextColor <= 0xFFFFFF ? s.TextColor : -1;
}

void TForm9::CollectSettings(TSettings& s) {
  // The activation puts the remembered values into the controls first; a
  // window that is not shown keeps no live text from it.
  const bool shown = isVisible();
  // FormActivate needs the preview state from before; a hidden window has its live text cleared
  // again right after.
  FormActivate();
  if (!shown) ClearTextPreview();
  s.Text = Edit1->text().toStdString();
  s.AnchorIndex = ComboBox1->currentIndex();
  // The bar values are saved as the user position whatever the anchor is; FormActivate restores
  // them only for the user-defined anchor.
  s.UserX = ScrollBar1->value();
  s.UserY = ScrollBar2->value();
  s.FontName = Font.Family.toStdString();
  s.TextSize = Font.Points;
  s.FontBold = Font.Bold;
  s.FontItalic = Font.Italic;
  s.FontUnderline = Font.Underline;
  s.FontStrikeout = Font.Strikeout;
  s.TextColor = static_cast<int>(Font.Color);
}
