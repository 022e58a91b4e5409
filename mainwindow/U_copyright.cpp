#include "mainwindow/U_copyright.h"

#include <QPlainTextEdit>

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
  auto memo = [this](const char* name, const char* text) {
    auto* m = new QPlainTextEdit(QString::fromUtf8(text), this);
    m->setObjectName(name);
    m->setReadOnly(true);
    // No control keeps the focus: no caret, on show or on a click.
    m->setFocusPolicy(Qt::NoFocus);
    m->setTextInteractionFlags(Qt::NoTextInteraction);
    m->setFrameShape(QFrame::NoFrame);
    m->setGeometry(8, 8, 650 - 16, 211 - 16);
    QFont f("Arial");
    f.setPixelSize(12);
    m->setFont(f);
    m->setStyleSheet("QPlainTextEdit { color: rgb(128, 128, 128); background: transparent; }");
    return m;
  };
  Memo1 = memo("Memo1", FrenchLegalNotice);
  Memo2 = memo("Memo2", EnglishLegalNotice);
  setFocusPolicy(Qt::NoFocus);
}

void TCopyright::FormShow() {
  const bool french = LanguageName == "French";
  Memo1->setVisible(french);
  Memo2->setVisible(!french);
}

void TCopyright::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}
