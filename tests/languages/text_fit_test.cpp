// Every text a user can see shows whole, in every language: each window's
// labels, buttons, check boxes, radio buttons, list items and choices are
// measured in their own fonts against the rectangle their control draws the
// text in, and every control lies inside its parent, below its group's title.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTextDocument>
#include <sstream>

#include "languages/language_choice.h"
#include "languages/message_texts.h"
#include "mainwindow/U_manualbrush.h"
#include "tools/U_controls2.h"
#include "tools/U_printpreview.h"
#include "platform/print_target.h"
#include "parameters/U_controls.h"
#include "parameters/effect_list_widget.h"
#include "platform/text_fit.h"
#include "tests/support/look_display.h"

namespace {

// Turns a caption with ampersand mnemonics into the text that is actually drawn. "&&" is parked on
// the placeholder QChar(1) so that removing the single '&' markers cannot eat it, and is then
// restored as one '&'. For example, "Save && &Quit" becomes "Save & Quit".
QString Shown(QString text) {
  text.replace("&&", QString(QChar(1)));
  text.remove('&');
  text.replace(QChar(1), "&");
  return text;
}

// Measures a text laid out without wrapping: a 100000-pixel square leaves room for every line. The
// width is the larger of the inked bounding box and the advance, and the height is at least one
// font line, so an empty string still needs a line's height.
QSize Extent(const QFontMetrics& fm, const QString& text) {
  const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text);
  return {std::max(r.width(), fm.horizontalAdvance(text)), std::max(r.height(), fm.height())};
}

// The report's label for a control: its class name and object name, or "(unnamed)" when it has no
// object name.
QString Name(const QWidget* w) {
  return QString("%1 %2").arg(w->metaObject()->className(), w->objectName().isEmpty() ? "(unnamed)" : w->objectName());
}

// One finding for the report. Title and "outside" findings reuse Needed and Room for whatever
// sizes they compare, and those findings may leave Needed's height or Text empty.
struct Misfit {
  QString Where, Text;
  QSize Needed, Room;
};

// Collects findings for the windows passed to Window. Found keeps growing over repeated calls, so
// each window in the tests gets a fresh Walker.
class Walker {
 public:
  std::vector<Misfit> Found;

  // A text fits only when it is no larger than its room in both directions; an equal size passes.
  void Check(const QWidget* where, const QString& text, QSize needed, QRect room) {
    if (needed.width() > room.width() || needed.height() > room.height())
      Found.push_back({Name(where), text, needed, room.size()});
  }

  // Polishing the window and activating its layout first settles fonts and geometries, so the
  // rectangles measured are the ones the window will show. The title is checked against the
  // window's whole width.
  void Window(QWidget* window) {
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    if (TitleBarWidth(window->windowTitle()) > window->width())
      Found.push_back({Name(window) + " title", window->windowTitle(), {TitleBarWidth(window->windowTitle()), 0},
                       window->size()});
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // Descendants that are windows of their own are skipped. isVisibleTo measures the controls
      // that would show with the window, even while the window itself is hidden.
      if (w->isWindow() || !w->isVisibleTo(window)) continue;
      w->ensurePolished();
      Control(w);
      Inside(w);
    }
  }

 private:
  // The branches are tried in order and only the first matching type is measured. The room for
  // each text comes from the style's own sub-element or sub-control rectangle, built from an
  // option filled the way the control fills it.
  void Control(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    QStyle* style = w->style();
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().isEmpty()) return;
      QStyleOptionButton opt;
      opt.initFrom(b);
      opt.text = b->text();
      // The auto-default feature can change the margins the style reserves, so it is set whenever
      // the button has it.
      if (b->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
      QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
      // An icon takes its width plus a 4-pixel gap out of the text's room.
      if (!b->icon().isNull()) room.setWidth(room.width() - b->iconSize().width() - 4);
      Check(b, b->text(), Extent(fm, Shown(b->text())), room);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      auto* c = static_cast<QAbstractButton*>(w);
      if (c->text().isEmpty()) return;
      QStyleOptionButton opt;
      opt.initFrom(c);
      opt.text = c->text();
      const QStyle::SubElement contents =
          qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
      Check(c, c->text(), Extent(fm, Shown(c->text())), style->subElementRect(contents, &opt, c));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      // Word-wrapped labels are not measured: their text re-flows into the height they are given.
      // Label text is measured as stored, without removing mnemonics.
      if (l->text().isEmpty() || l->wordWrap()) return;
      // The label's margin is taken from every side of its contents rectangle.
      const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
      QSize needed = Extent(fm, l->text());
      // Rich text (declared, or guessed by Qt under AutoText) is measured by a QTextDocument in
      // the label's font with no document margin. Its needed width is the rounded-up ideal width
      // and its needed height is one font line.
      if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        needed = QSize(static_cast<int>(std::ceil(doc.idealWidth())), fm.height());
      }
      Check(l, l->text(), needed, room);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.editable = c->isEditable();
      opt.frame = c->hasFrame();
      // Every item is measured against the same edit field, because any of them can become the
      // current one.
      const QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      for (int i = 0; i < c->count(); ++i) Check(c, c->itemText(i), Extent(fm, c->itemText(i)), room);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Only read-only line edits that hold text are measured. The contents rectangle is narrowed
      // by a further 2 pixels on each side.
      if (!e->isReadOnly() || e->text().isEmpty()) return;
      QStyleOptionFrame opt;
      opt.initFrom(e);
      opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
      Check(e, e->text(), Extent(fm, e->text()),
            style->subElementRect(QStyle::SE_LineEditContents, &opt, e).adjusted(2, 0, -2, 0));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < list->count(); ++i) {
        // The item rectangle loses 2 pixels on each side. An invalid rectangle is not measured.
        const QRect room = list->visualItemRect(list->item(i)).adjusted(2, 0, -2, 0);
        if (room.isValid()) Check(list, list->item(i)->text(), Extent(fm, list->item(i)->text()), room);
      }
    } else if (auto* effects = qobject_cast<TEffectListWidget*>(w); effects && Form4) {
      // The rows are closer than a font's line: the letters' ink has to fit.
      for (int item = 0; item < EffectListCount; ++item) {
        // Each row is measured in the font and text the list draws it with, headings in their own
        // font. This branch runs only once Form4 exists.
        const QString text = QString::fromStdString(EffectListDisplayText(item, Form4->Selection.Items[item]));
        const QFontMetrics m(effects->ItemFont(IsEffectListHeading(item)));
        // The ink box is relative to the baseline, so moving it down by ItemBaseline gives row
        // coordinates. With a baseline of 10 and 13-pixel rows, ink from -9 to +2 lands on 1..12
        // and fits, while a descender reaching +3 lands on 13 and is reported.
        const QRect ink = m.tightBoundingRect(text).translated(0, effects->ItemBaseline());
        const QSize needed(m.horizontalAdvance(text), ink.height());
        // The width is compared with the widget's width less 4 pixels.
        if (ink.top() < 0 || ink.bottom() >= EffectListItemHeight || needed.width() > effects->width() - 4)
          Found.push_back({Name(effects), text, needed, QSize(effects->width() - 4, EffectListItemHeight)});
      }
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      // A titled group box is reported when its title's label rectangle reaches its right edge
      // (right() is x + width - 1).
      if (box->title().isEmpty()) return;
      QStyleOptionGroupBox opt;
      opt.initFrom(box);
      opt.text = box->title();
      opt.lineWidth = 1;
      opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
      if (label.right() >= box->width()) Found.push_back({Name(box), box->title(), label.size(), box->size()});
      // Any visible direct child whose geometry overlaps the title's label rectangle is reported
      // as lying on the title.
      for (QWidget* c : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(box) && c->geometry().intersects(label))
          Found.push_back({Name(c) + " on the title of " + Name(box), box->title(), c->size(), label.size()});
    }
  }

  // A control that reaches past its parent is cut there.
  void Inside(QWidget* w) {
    // Children of scroll areas and of Qt's scroll-area viewport are skipped, because their
    // contents may be larger than the visible part and are scrolled into view.
    const QWidget* parent = w->parentWidget();
    if (!parent || qobject_cast<const QAbstractScrollArea*>(parent) || parent->inherits("QScrollArea") ||
        parent->objectName() == "qt_scrollarea_viewport")
      return;
    const QRect g = w->geometry();
    // Only labels, buttons and combo boxes whose TextExtentOf is not empty are checked, and only
    // horizontally. With a parent 300 pixels wide, a control whose right edge is at x 300 already
    // counts as outside.
    const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
    if (text && !TextExtentOf(w).isEmpty() && (g.right() >= parent->width() || g.left() < 0))
      Found.push_back({Name(w) + " outside " + Name(parent), {}, g.size(), parent->size()});
  }
};

// The windows a user meets (not the picture store, the pause window, the
// thumbnail pop-up or the full-screen view).
bool UsersWindow(const QWidget* w) {
  // A user's window is a top-level widget whose object name starts with "Form", is not in this
  // list and is not a menu.
  static const QStringList hidden = {"Repository", "Form7", "Form15", "Form16"};
  return w->objectName().startsWith("Form") && !hidden.contains(w->objectName()) && !qobject_cast<const QMenu*>(w);
}

}  // namespace

// The whole program, made once for the suite as the program makes it.
class TextFit : public ::testing::Test {
 protected:
  // Settings go to a temporary directory, and the callback points Form1's SettingsPath there when
  // Form1 is made. The program is started once on a 1400 x 860 display, and whether that succeeded
  // is kept for SetUp.
  static void SetUpTestSuite() {
    settings_ = new QTemporaryDir;
    started_ = StartProgramOnDisplay(1400, 860, [](const std::string& name) {
      if (name == "Form1") Form1->SettingsPath = settings_->filePath("Vellumine.ini");
    });
  }
  // The windows are destroyed before the temporary settings directory is deleted.
  static void TearDownTestSuite() {
    DestroyProgramWindows();
    delete settings_;
  }
  // Every test stops at once when the program did not start, instead of measuring windows that
  // were never made.
  void SetUp() override { ASSERT_TRUE(started_); }
  static inline QTemporaryDir* settings_ = nullptr;
  static inline bool started_ = false;
};

// The columns of a picture's row band that differ clearly from its first
// pixel: the ink of a text.
std::pair<int, int> InkColumns(const QImage& image, const QRect& band) {
  // The band's top-left pixel is taken as the background colour.
  const QColor background = image.pixelColor(band.left(), band.top());
  int first = -1, last = -1;
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(); y <= band.bottom(); ++y) {
      const QColor c = image.pixelColor(x, y);
      // A column counts as ink when any of its pixels differs from the background's lightness by
      // more than 60; the first such pixel ends the search in that column. When no column has ink,
      // the result is {-1, -1}.
      if (std::abs(c.lightness() - background.lightness()) > 60) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return {first, last};
}

TEST_F(TextFit, EveryVisibleTextFitsItsControlInEveryLanguage) {
  std::ostringstream report;
  int misfits = 0;
  const auto note = [&](const char* language, const QWidget* window, const std::vector<Misfit>& found) {
    for (const Misfit& m : found) {
      // Every finding is counted, but only the first 60 are written into the report.
      if (++misfits > 60) continue;
      report << language << " / " << window->objectName().toStdString() << " / " << m.Where.toStdString() << ": \""
             << m.Text.toStdString() << "\" needs " << m.Needed.width() << " x " << m.Needed.height() << ", has "
             << m.Room.width() << " x " << m.Room.height() << "\n";
    }
  };
  // For each language, every user's window is walked once, then Form4 is walked again for each
  // effect.
  for (const TUiLanguageEntry& language : UiLanguages()) {
    SetLanguage(*Form1, language);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!UsersWindow(window)) continue;
      Walker walker;
      walker.Window(window);
      note(language.Name, window, walker.Found);
    }
    // The slider captions and options change with the effect: every effect's
    // rows are measured as choosing it shows them.
    const EffectListIndex chosen = Form4->Selection.AppliedItem();
    for (EffectListIndex item = 0; item < EffectListCount; ++item) {
      // Headings are skipped because they bring no slider rows of their own. SelectItem followed
      // by Edit1Change applies an item, as a user's choice does.
      if (IsEffectListHeading(item)) continue;
      ASSERT_TRUE(Form4->Selection.SelectItem(item));
      Form4->Selection.Edit1Change();
      Walker walker;
      walker.Window(Form4);
      std::vector<Misfit> captions;
      for (const Misfit& m : walker.Found)
        if (!m.Where.startsWith("TEffectListWidget")) captions.push_back(m);
      note(language.Name, Form4, captions);
    }
    Form4->Selection.SelectItem(chosen);
    Form4->Selection.Edit1Change();
  }
  EXPECT_EQ(misfits, 0) << report.str();
}

// The controls that only a choice shows: the brush buttons of effects 15,
// 20 and 28, each frame style's controls, the printer box with a PDF file's
// name; and the retouch brush's texts read in the language.
TEST_F(TextFit, ControlsShownByAChoiceFitAndReadInEveryLanguage) {
  std::ostringstream report;
  int misfits = 0;
  // Like note in the first test, this counts every fault but writes only the first 60.
  const auto fault = [&](const char* language, const std::string& what) {
    if (++misfits <= 60) report << language << ": " << what << "\n";
  };
  // When only is given, a finding is kept only if its place contains one of those names.
  const auto walk = [&](const char* language, QWidget* window, const QStringList& only = {}) {
    Walker walker;
    walker.Window(window);
    for (const Misfit& m : walker.Found) {
      if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& n) { return m.Where.contains(n); }))
        continue;
      fault(language, window->objectName().toStdString() + " / " + m.Where.toStdString() + ": \"" +
                          m.Text.toStdString() + "\" needs " + std::to_string(m.Needed.width()) + ", has " +
                          std::to_string(m.Room.width()));
    }
  };
  // A PDF target with a long file name is set once, before the languages, so every language's
  // printer box has to show it.
  Form6->SetTarget(MakePdfPrintTarget());
  Form6->PdfPath = QDir::temp().filePath("a picture with a rather long name for the printer box.pdf");
  for (const TUiLanguageEntry& language : UiLanguages()) {
    SetLanguage(*Form1, language);
    // For languages other than English, a text still equal to the English wording counts as
    // untranslated.
    const bool english = QString(language.Name) == "English";
    // Parameters window: the buttons whole, inside the window.
    for (TEffectId effect : {15, 20, 28}) {
      Form4->ShowEffectControls(effect);
      walk(language.Name, Form4, {"spSkinButton", "Button6", "Button7", "CheckBox6", "CheckBox8"});
      // Each brush button that the effect shows must end inside the window, and its text must be
      // no wider than the button.
      for (QPushButton* b : {Form4->spSkinButton1, Form4->spSkinButton2, Form4->Button6, Form4->Button7}) {
        if (!b->isVisibleTo(Form4)) continue;
        if (b->geometry().right() >= Form4->width())
          fault(language.Name, "effect " + std::to_string(effect) + ": \"" + b->text().toStdString() +
                                   "\" reaches past the window");
        if (TextExtentOf(b).width() > b->width())
          fault(language.Name, "\"" + b->text().toStdString() + "\" is cut");
      }
    }
    // The current effect's controls are shown again so that later checks see the window as the
    // user left it.
    Form4->ShowEffectControls(Form4->Selection.CurrentEffect);
    // Frames window: every style; the coloured frame's fill sample has its caption.
    const int style = Form5->ComboBox1->currentIndex();
    // Six frame styles are stepped through. In each one the fill caption Label2 must be visible,
    // hold text and be overlapped by no other visible direct child of the window.
    for (int s = 0; s < 6; ++s) {
      Form5->ComboBox1->setCurrentIndex(s);
      Form5->ShowStyleControls();
      walk(language.Name, Form5);
      if (!Form5->Label2->isVisibleTo(Form5) || Form5->Label2->text().isEmpty())
        fault(language.Name, "frame style " + std::to_string(s) + ": the fill sample has no caption");
      for (QWidget* w : Form5->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != Form5->Label2 && w->isVisibleTo(Form5) && w->geometry().intersects(Form5->Label2->geometry()))
          fault(language.Name, "frame style " + std::to_string(s) + ": the fill caption lies on " +
                                   w->objectName().toStdString());
    }
    // The frame style that was chosen before the loop is restored.
    Form5->ComboBox1->setCurrentIndex(style);
    Form5->ShowStyleControls();
    // Print preview: the printer box in the language, two lines without a
    // scroll bar; the left column clear of the page.
    Form6->ShowPrinterName();
    Form6->LayOutColumns();
    walk(language.Name, Form6);
    // The printer box must hold exactly two lines, the first being the language's PdfFilePrinter
    // message.
    const QStringList lines = Form6->Memo1->toPlainText().split('\n');
    if (lines.size() != 2 || lines[0] != MessageText(QStringLiteral("PdfFilePrinter")) ||
        (!english && lines[0] == "PDF file"))
      fault(language.Name, "printer box \"" + Form6->Memo1->toPlainText().toStdString() + "\"");
    const QFontMetrics memo(Form6->Memo1->font());
    // A line's room is the memo's width less its frame on both sides.
    const int memoRoom = Form6->Memo1->width() - 2 * Form6->Memo1->frameWidth();
    for (const QString& line : lines)
      if (memo.horizontalAdvance(line) > memoRoom) fault(language.Name, "printer box line cut: " + line.toStdString());
    // Two lines must fit with the scroll bar always off: for example, a line spacing of 16 needs
    // 32 pixels inside the frame.
    if (Form6->Memo1->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
        2 * memo.lineSpacing() > Form6->Memo1->height() - 2 * Form6->Memo1->frameWidth())
      fault(language.Name, "the printer box does not hold two lines");
    // The left column's controls must end before ControlsWidth, where the page begins.
    for (QWidget* w : {static_cast<QWidget*>(Form6->RadioGroup1), static_cast<QWidget*>(Form6->GroupBox1),
                       static_cast<QWidget*>(Form6->Label1), static_cast<QWidget*>(Form6->Edit1)})
      if (w->geometry().right() >= Form6->ControlsWidth)
        fault(language.Name, w->objectName().toStdString() + " reaches under the page");
    // The window must be at least as wide as the controls, the widest preview page and the shadow
    // offset together.
    if (Form6->width() < Form6->ControlsWidth + WidestPreviewPage + ShadowOffset)
      fault(language.Name, "the print preview is too narrow for its page");
    // The retouch brush's texts come from the language's messages.
    const QString title = MessageText(QStringLiteral("RetouchBrushTitle"));
    if (Form13->windowTitle() != title || (!english && title == "Retouch brush"))
      fault(language.Name, "retouch brush title \"" + Form13->windowTitle().toStdString() + "\"");
    // Label1 must read the RetouchBrushSize message and Label2 the RetouchBrushStrength message; a
    // missing label is also a fault.
    for (const char* name : {"Label1", "Label2"}) {
      auto* label = Form13->findChild<QLabel*>(name);
      const QString expected = MessageText(QString(name) == "Label1" ? QStringLiteral("RetouchBrushSize")
                                                                     : QStringLiteral("RetouchBrushStrength"));
      if (!label || label->text() != expected) fault(language.Name, std::string("retouch brush ") + name);
    }
  }
  // English is restored so that later tests start from the same language.
  SetLanguage(*Form1, *FindUiLanguage("English"));
  EXPECT_EQ(misfits, 0) << report.str();
}

// The effect list reads at about the window's own size: only as much
// smaller as its 13-pixel rows need for the letters' ink, parentheses and
// accents included (it was drawn at 9 pixels beside 13).
TEST_F(TextFit, TheEffectListIsNearlyAsLargeAsTheWindowsText) {
  // The lower bound is the window's pixel size less 2, but never more than 11. A window at 13
  // pixels needs at least 11 and one at 12 needs at least 10; the list may never be larger than
  // the window's text.
  for (const char* name : {"English", "German", "Russian", "Arab"}) {
    SetLanguage(*Form1, *FindUiLanguage(name));
    auto* list = Form4->findChild<TEffectListWidget*>();
    ASSERT_NE(list, nullptr);
    const int window = QFontInfo(Form4->font()).pixelSize();
    EXPECT_GE(list->ItemFont(false).pixelSize(), std::min(window - 2, 11)) << name << " beside " << window;
    EXPECT_LE(list->ItemFont(false).pixelSize(), window) << name;
  }
  SetLanguage(*Form1, *FindUiLanguage("English"));
}

TEST_F(TextFit, RightToLeftMenusAlignRightAndAWindowKeptLeftToRightAlignsLeft) {
  SetLanguage(*Form1, *FindUiLanguage("Arab"));
  // The Help menu of the mirrored menu bar: its entries end at its right
  // ("About", the last, has no shortcut beside it).
  QMenu* help = Form1->findChild<QMenu*>("About1");
  ASSERT_NE(help, nullptr);
  help->ensurePolished();
  help->resize(help->sizeHint());
  const QImage menu = help->grab().toImage();
  // The last entry's rectangle is shrunk by 4 pixels sideways and 2 pixels vertically, so that its
  // top-left pixel is background.
  const QRect item = help->actionGeometry(help->actions().last()).adjusted(4, 2, -4, -2);
  const auto [menuFirst, menuLast] = InkColumns(menu, item);
  ASSERT_GE(menuFirst, 0);
  // A right-aligned entry leaves less space on its right than on its left. With an item from x 4
  // to 196 and ink from 150 to 190, that is 6 against 146.
  EXPECT_LT(item.right() - menuLast, menuFirst - item.left()) << "the entry's text sits at the left";
  // The parameters window stays left to right: an option's caption starts
  // at its left, beside its check box.
  QLabel* soften = Form4->Label11;
  ASSERT_FALSE(soften->text().isEmpty());
  soften->ensurePolished();
  const QImage label = soften->grab().toImage();
  const auto [labelFirst, labelLast] = InkColumns(label, label.rect());
  ASSERT_GE(labelFirst, 0);
  // The caption's ink must begin within 6 pixels of the label's left edge.
  EXPECT_LT(labelFirst, 6) << "the caption sits at the right of its label";
  SetLanguage(*Form1, *FindUiLanguage("English"));
}
