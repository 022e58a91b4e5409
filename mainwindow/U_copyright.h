// TCopyright: the legal notice, 650 x 211 and stay-on-top, made only while
// it is shown. Two read-only texts in the same place, French and English,
// beside the information icon, and an OK button that closes it; no control
// takes the focus, so no caret shows.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TCopyright : public QWidget {
  Q_OBJECT
 public:
  explicit TCopyright(QWidget* parent = nullptr);
  QString LanguageName;
  QPlainTextEdit* Memo1 = nullptr;  // French
  QPlainTextEdit* Memo2 = nullptr;  // English
  QLabel* Icon = nullptr;
  QPushButton* Button1 = nullptr;  // "OK"
  void FormShow();

 protected:
  void showEvent(QShowEvent*) override;
};

// The grey of the notices on a window of that colour: the grey nearest the
// middle that still reads at 4.5 : 1 or better.
QColor LegalNoticeGrey(const QColor& background);

// The notices' texts.
extern const char* const EnglishLegalNotice;
extern const char* const FrenchLegalNotice;
