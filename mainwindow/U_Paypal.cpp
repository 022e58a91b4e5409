/*
 * Builds the donation window and the picture on its thank-you buttons. The constructor lays out a
 * hidden amount list and caption, a read-only memo, two thank-you pictures in one place and a
 * Cancel button, then hooks the window to the main window's coffee command and binds its texts. At
 * each show, showEvent runs FormShow, which fills the memo from the repository for the main
 * window's language and calls FitToText to grow the memo and the window; the window is then
 * centred over the main window. A click on either picture opens the donation page, or explains
 * that none exists, and then closes the window.
 */
#include "mainwindow/U_Paypal.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "languages/language_bindings.h"
#include "languages/U_Repository.h"
#include "languages/message_texts.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/link_label.h"
#include "mainwindow/window_placement.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "platform/web_addresses.h"

// The destructor clears this pointer only while it still points at the window being destroyed.
TForm8* Form8 = nullptr;

namespace {
constexpr int DonationWidth = 420;
constexpr int DonationHeight = 400;
constexpr int MemoTop = 12;
// This leaves 110 pixels below the memo for the picture and the button: 400 - 110 = 290. FitToText
// keeps the same 110-pixel strip when the memo grows.
constexpr int MemoDesignHeight = DonationHeight - 110;

// The seven item numbers given to Items match the seven amounts the constructor adds, one for one.
void BindDonationTexts(TForm8& f) {
  TLanguageBinder bind(&f, TLanguageStep::Donation);
  bind.Title(&f, 135);
  bind.Text(f.Label1, 136);
  bind.Text(f.Button1, 137);
  bind.Items(f.ComboBox1, {183, 184, 185, 186, 187, 188, 189});
}

}  // namespace

// The 170 x 52 size must match the geometry given to Image1 and Image2. The plate is a rounded
// rectangle filled with a vertical gradient, with a cup at the left, and the text is centred in
// the strip from x 48 to 166, right of the cup.
QPixmap ThankYouPicture(const QString& text) {
  QPixmap p(170, 52);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, 52);
  fill.setColorAt(0, QColor(255, 214, 120));
  fill.setColorAt(1, QColor(230, 150, 50));
  QPainterPath shape;
  shape.addRoundedRect(QRectF(1, 1, 168, 50), 14, 14);
  g.fillPath(shape, fill);
  g.setPen(QPen(QColor(120, 70, 20), 1.5));
  g.drawPath(shape);
  // A cup beside the words.
  g.setBrush(QColor(255, 250, 240));
  g.drawRoundedRect(QRectF(14, 16, 22, 22), 4, 4);
  g.setBrush(Qt::NoBrush);
  // Qt angles are in sixteenths of a degree, counted counter-clockwise from 3 o'clock. Starting at
  // -90 (6 o'clock) and sweeping 180 degrees draws the right half of an ellipse at x 32..42, which
  // is a handle on the cup's right side.
  g.drawArc(QRectF(32, 20, 10, 12), -90 * 16, 180 * 16);
  QFont f("DejaVu Sans");
  f.setPixelSize(17);
  f.setBold(true);
  g.setFont(f);
  g.setPen(QColor(70, 35, 10));
  g.drawText(QRectF(48, 0, 118, 52), Qt::AlignCenter, text);
  return p;
}

TForm8::TForm8(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("Form8");
  setWindowTitle("How about a coffee?");
  setFixedSize(DonationWidth, DonationHeight);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->hide();
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  for (const char* amount :
       {"$1.50 - a nice coffee", "$2.00 - a nice coffee with a cookie", "$3.00 - a nice coffee with plenty of cookies",
        "$5.00 - a large coffee", "$7.00 - a large organic coffee with homemade cookies", "$10 - the whole pot",
        "$15 - caffeine overload!"})
    ComboBox1->addItem(amount);
  // FormCreate: the second amount.
  ComboBox1->setCurrentIndex(1);
  ComboBox1->hide();

  Memo2 = new QPlainTextEdit(this);
  Memo2->setObjectName("Memo2");
  Memo2->setReadOnly(true);
  // The text is only read: it never takes the focus, so no caret shows.
  Memo2->setFocusPolicy(Qt::NoFocus);
  Memo2->setTextInteractionFlags(Qt::NoTextInteraction);
  // The memo starts 396 x 290, with a 12-pixel inset on the left, right and top.
  Memo2->setGeometry(MemoTop, MemoTop, DonationWidth - 2 * MemoTop, MemoDesignHeight);

  Image1 = new TLinkLabel(QString(), this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(ThankYouPicture("Thank you!"));
  Image1->setToolTip("Thank you!");
  Image2 = new TLinkLabel(QString(), this);
  Image2->setObjectName("Image2");
  Image2->setPixmap(ThankYouPicture("Merci !"));
  Image2->setToolTip("Merci !");
  // Both pictures take the same centred place: 420 / 2 - 85 = 125, so they span x 125..295 at y
  // 310. Both call Image1Click, so the one left visible for the language behaves the same.
  for (TLinkLabel* i : {Image1, Image2}) {
    i->setGeometry(DonationWidth / 2 - 85, DonationHeight - 90, 170, 52);
    i->SetLinked(true);
    i->OnClick = [this] { Image1Click(); };
  }
  // Image2 stays hidden until FormShow chooses a picture by language.
  Image2->hide();
  Button1 = new QPushButton("Cancel", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(DonationWidth - 92, DonationHeight - 32, 80, 24);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // The main window's coffee command shows this window.
  if (Form1) Form1->PlugCommand("Coffee1", this, {});
  // Binding comes last because the binder sets texts on the widgets created above.
  BindDonationTexts(*this);
}

TForm8::~TForm8() {
  if (Form8 == this) Form8 = nullptr;
}

void TForm8::FormShow() {
  // Without a main window the language name is empty, so the repository is asked for that name and
  // the English picture shows.
  const QString language = Form1 ? Form1->LanguageName : QString();
  // Rebuilt at every show, so a change of language shows at the next one.
  QStringList lines;
  // Without a repository the memo is left empty.
  if (Repository) lines = Repository->DonationMemo(language);
  Memo2->setPlainText(lines.join('\n'));
  // This must run after setPlainText, because FitToText measures the memo's current text.
  FitToText();
  // Only the exact name "French" selects the "Merci !" picture.
  const bool french = language == "French";
  Image2->setVisible(french);
  Image1->setVisible(!french);
}

// The memo grows to hold its whole text (wrapped lines and a script's taller
// glyphs included), and the window with it: a donation text is read once,
// not scrolled.
void TForm8::FitToText() {
  const QFontMetrics metrics(Memo2->font());
  const int margin = static_cast<int>(std::ceil(Memo2->document()->documentMargin()));
  const int frame = Memo2->frameWidth();
  // 2 * frame + 2 * margin + 2 comes off the memo's width, so wrapping is measured on the width
  // the text really gets.
  const int textWidth = Memo2->width() - 2 * frame - 2 * margin - 2;
  // The 1 << 20 height is only a bound large enough that wrapped text is never cut short while it
  // is measured.
  const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, Memo2->toPlainText());
  // One line to spare for glyphs from a fallback font with a taller line.
  const int memoHeight = std::max(MemoDesignHeight, text.height() + metrics.lineSpacing() + 2 * margin + 2 * frame);
  // For example, with a text 400 high, a line spacing of 16, a margin of 4 and a frame of 1, the
  // memo is max(290, 426) = 426 high and the window is 12 + 426 + 98 = 536 high. A short text
  // keeps 290 and 400, the constructor's layout.
  const int height = MemoTop + memoHeight + (DonationHeight - MemoTop - MemoDesignHeight);
  Memo2->setGeometry(MemoTop, MemoTop, DonationWidth - 2 * MemoTop, memoHeight);
  // The picture and the button keep their distances from the new bottom edge: 90 and 32 pixels.
  for (TLinkLabel* i : {Image1, Image2}) i->move(DonationWidth / 2 - 85, height - 90);
  Button1->move(DonationWidth - 92, height - 32);
  // This replaces the fixed size set in the constructor, so the window can also shrink back at a
  // later show.
  setFixedSize(DonationWidth, height);
}

void TForm8::showEvent(QShowEvent* e) {
  FormShow();
  // Centring follows FormShow, so it uses the size FitToText has just set.
  CentreWindowOver(*this, Form1);
  QWidget::showEvent(e);
}

void TForm8::Image1Click() {
  const std::string page = WebAddresses::DonationPage();
  if (page.empty()) {
    // The text speaks of a page: say why none opens.
    Dialogs::ShowMessage(MessageText("NoDonationPage"));
  } else {
    OpenWebPage(page);
    Pump::PumpEvents();
  }
  // The window closes whether or not a page was opened.
  close();
}

void TForm8::Button1Click() { close(); }
