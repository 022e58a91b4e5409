/*
 * Holds the legal-notice texts, the notice window and the choice of a readable grey. The
 * constructor places the style's information icon, two borderless read-only memos of the same size
 * in one spot (French and English) and an OK button that closes the window. At each show, FormShow
 * colours the memos from the palette, shows the memo for LanguageName and sets the button's text.
 * LegalNoticeGrey searches greys by the sRGB relative-luminance contrast ratio.
 */
#include "mainwindow/U_copyright.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

// The memos read these texts with QString::fromUtf8, so the escaped accents in the French text
// depend on UTF-8 as the narrow string encoding.
const char* const EnglishLegalNotice =
    "Vellumine is free to use, at home and at work.\n"
    "It is provided \"as is\", without warranty of any kind, express or implied, including but not "
    "limited to the warranties of merchantability, fitness for a particular purpose and "
    "non-infringement. In no event shall the authors be liable for any claim, damages or other "
    "liability arising from the use of the program.\n"
    "The pictures you make with Vellumine are yours. The program, its built-in pictures and its "
    "texts are the work of the Vellumine team.";

const char* const FrenchLegalNotice =
    "Vellumine est libre d'utilisation, \u00e0 la maison comme au travail.\n"
    "Il est fourni \u00ab tel quel \u00bb, sans garantie d'aucune sorte, expresse ou implicite, "
    "notamment de qualit\u00e9 marchande, d'ad\u00e9quation \u00e0 un usage particulier ou d'absence "
    "de contrefa\u00e7on. Les auteurs ne sauraient \u00eatre tenus responsables d'aucun dommage "
    "r\u00e9sultant de l'utilisation du programme.\n"
    "Les images que vous cr\u00e9ez avec Vellumine vous appartiennent. Le programme, ses images "
    "int\u00e9gr\u00e9es et ses textes sont l'\u0153uvre de l'\u00e9quipe Vellumine.";

TCopyright::TCopyright(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("Copyright");
  setWindowTitle("Vellumine");
  setFixedSize(650, 211);
  // A notice like the program's other message boxes: the information icon
  // beside the text, an OK button below it.
  Icon = new QLabel(this);
  Icon->setObjectName("Icon");
  // The icon size comes from the style so that it matches message boxes. With a 32-pixel icon the
  // text starts at 12 + 32 + 12 = 56.
  const int iconSide = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  Icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSide, iconSide));
  Icon->setGeometry(12, 12, iconSide, iconSide);
  const int textLeft = 12 + iconSide + 12;
  auto memo = [this, textLeft](const char* name, const char* text) {
    auto* m = new QPlainTextEdit(QString::fromUtf8(text), this);
    m->setObjectName(name);
    m->setReadOnly(true);
    // No control keeps the focus: no caret, on show or on a click.
    m->setFocusPolicy(Qt::NoFocus);
    m->setTextInteractionFlags(Qt::NoTextInteraction);
    m->setFrameShape(QFrame::NoFrame);
    // The memo runs to 8 pixels from the right edge and is 211 - 52 = 159 high, leaving 44 pixels
    // below for the button row.
    m->setGeometry(textLeft, 8, 650 - textLeft - 8, 211 - 8 - 44);
    return m;
  };
  Memo1 = memo("Memo1", FrenchLegalNotice);
  Memo2 = memo("Memo2", EnglishLegalNotice);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  // The button sits at x 548, y 171 and ends 12 pixels from the right and bottom edges.
  Button1->setGeometry(650 - 12 - 90, 211 - 12 - 28, 90, 28);
  Button1->setFocusPolicy(Qt::NoFocus);
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);
  setFocusPolicy(Qt::NoFocus);
}

namespace {
double RelativeLuminance(const QColor& c) {
  // Each channel is converted from sRGB to linear light, with a straight segment below 0.04045 and
  // a 2.4 power curve above it. The weights sum to 1.
  const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double x = RelativeLuminance(a), y = RelativeLuminance(b);
  // The lighter luminance goes on top, so the ratio runs from 1 for equal colours to 21 for black
  // on white.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
}  // namespace

// The search steps outward from 128 and returns the first grey whose ratio reaches 4.6. On white,
// grey 118 gives about 4.54 and grey 117 about 4.61, so the result is 117. On a background of grey
// 127, even white gives only about 4.0, so the fallback white is returned.
QColor LegalNoticeGrey(const QColor& background) {
  // Lighter greys on a dark window, darker ones on a light window.
  const bool dark = background.lightness() < 128;
  for (int step = 0; step <= 127; ++step) {
    const int level = dark ? 128 + step : 128 - step;
    const QColor grey(level, level, level);
    if (Contrast(grey, background) >= 4.6) return grey;
  }
  return dark ? QColor(Qt::white) : QColor(Qt::black);
}

void TCopyright::FormShow() {
  // The window's own font and text colour, as in every message box.
  const QColor text = palette().color(QPalette::WindowText);
  for (QPlainTextEdit* m : {Memo1, Memo2})
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: transparent; }").arg(text.name()));
  // Only the exact name "French" shows Memo1; every other name shows the English memo.
  const bool french = LanguageName == "French";
  Memo1->setVisible(french);
  Memo2->setVisible(!french);
  // Only the language name "Hangul" gets the escaped text; every other name gets "OK".
  Button1->setText(LanguageName == QLatin1String("Hangul") ? QString::fromUtf8("\uD655\uC778") : QStringLiteral("OK"));
}

void TCopyright::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // FormShow runs at each show, so LanguageName must be set before the window is shown.
  FormShow();
}
