// TForm12: the credits window, thanking the translators. Twenty-one labels,
// each a language line, a blank and the credit; five open the translator's
// page when one is configured.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QPushButton;
class TLinkLabel;

class TForm12 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm12(QWidget* parent = nullptr);
  ~TForm12() override;

  std::array<TLinkLabel*, 21> Labels{};  // Label1 .. Label21
  QPushButton* Button1 = nullptr;        // OK
  std::function<void(QWidget*)> ShowModal;

  // The Help menu's command: modal, refused while the main window is busy.
  static void Remerciements1Click();
  // The labels' texts from the language lines (English without), the Korean
  // label by the interface language.
  void ApplyTexts(const std::function<QString(int line)>& lineText, const QString& languageName);
  // Links the labels whose page is configured; the others are plain text.
  void FormShow();
  void Button1Click();
  // Label5Click, Label6Click, Label8Click, Label9Click, Label15Click.
  void LabelClick(int index);

 protected:
  void showEvent(QShowEvent*) override;
};

extern TForm12* Form12;
