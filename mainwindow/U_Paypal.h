// TForm8: the donation window. The text is the donation memo of the
// interface language, rebuilt at every show; a click on the thank-you
// picture opens the donation page when one is configured (or says that this
// copy has none), then closes.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLinkLabel;

class TForm8 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm8(QWidget* parent = nullptr);
  ~TForm8() override;

  QComboBox* ComboBox1 = nullptr;  // the amounts, hidden
  QLabel* Label1 = nullptr;        // its caption, hidden
  QPlainTextEdit* Memo2 = nullptr;
  TLinkLabel* Image1 = nullptr;  // "Thank you!"
  TLinkLabel* Image2 = nullptr;  // "Merci !"
  QPushButton* Button1 = nullptr;  // Cancel

  // The memo and the picture for the interface language.
  void FormShow();
  void Image1Click();  // both pictures
  void Button1Click();
  // Sizes the memo and the window to the whole text.
  void FitToText();

 protected:
  void showEvent(QShowEvent*) override;
};

// The thank-you pictures.
QPixmap ThankYouPicture(const QString& text);

extern TForm8* Form8;
