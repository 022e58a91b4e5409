// TCopyright: the legal notice, 650 x 211 and stay-on-top, made only while
// it is shown. Two read-only texts in the same place, French and English;
// neither takes the focus, so no caret shows.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class TCopyright : public QWidget {
  Q_OBJECT
 public:
  explicit TCopyright(QWidget* parent = nullptr);
  QString LanguageName;
  QPlainTextEdit* Memo1 = nullptr;  // French
  QPlainTextEdit* Memo2 = nullptr;  // English
  void FormShow();

 protected:
  void showEvent(QShowEvent*) override;
};

// The notices' texts.
extern const char* const EnglishLegalNotice;
extern const char* const FrenchLegalNotice;
