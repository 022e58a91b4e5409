/*
 * Builds the credits window: 21 link labels stacked 17 pixels apart, with an OK button below. The
 * binder's custom step calls ApplyTexts with the current language's lines. FormShow, run at each
 * show, makes a label a link only when its credit's configured page is non-empty, and LabelClick
 * opens that page. The main window's Thx1 command calls Remerciements1Click, which shows Form12
 * modally, centred over the main window. Labels and TranslationCredits share indexes, so there can
 * be no more credits than labels.
 */
#include "mainwindow/U_credits.h"

#include <QPushButton>

#include "languages/language_bindings.h"
#include "languages/language_text.h"
#include "languages/translation_credits.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/link_label.h"
#include "mainwindow/window_placement.h"
#include "platform/browser.h"
#include "platform/modal_window.h"

TForm12* Form12 = nullptr;

namespace {
constexpr int LineHeight = 17;
constexpr int CreditsWidth = 340;

void BindCreditsTexts(TForm12& f) {
  TLanguageBinder bind(&f, TLanguageStep::Credits);
  bind.Title(&f, 169);
  bind.Custom([&f](const TLanguageApplication& a) {
    f.ApplyTexts([&a](int line) { return a.Line(line); }, a.LanguageName);
  });
}

}  // namespace

TForm12::TForm12(QWidget* parent) : QWidget(parent, Qt::Window | Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("Form12");
  setWindowTitle("Credits");
  // Remerciements1Click shows the window through this member.
  ShowModal = ShowWindowModally;
  for (size_t i = 0; i < Labels.size(); ++i) {
    auto* l = new TLinkLabel(QString(), this);
    l->setObjectName(QString("Label%1").arg(i + 1));
    // Label i sits at y = 12 + 17 i, so the last label (i = 20) spans y 352..369.
    l->setGeometry(14, 12 + static_cast<int>(i) * LineHeight, CreditsWidth - 28, LineHeight);
    const int index = static_cast<int>(i);
    l->OnClick = [this, index] { LabelClick(index); };
    Labels[i] = l;
  }
  // FormCreate: the first label drawn with natural smoothing.
  QFont f = Labels[0]->font();
  f.setHintingPreference(QFont::PreferNoHinting);
  Labels[0]->setFont(f);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  // bottom = 12 + 21 x 17 + 10 = 379, so the window is 417 high and the button, at x 130..210, is
  // centred in its 340-pixel width.
  const int bottom = 12 + static_cast<int>(Labels.size()) * LineHeight + 10;
  Button1->setGeometry(CreditsWidth / 2 - 40, bottom, 80, 26);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  setFixedSize(CreditsWidth, bottom + 38);
  BindCreditsTexts(*this);

  if (Form1) Form1->PlugCommand("Thx1", this, [] { Remerciements1Click(); });
}

TForm12::~TForm12() {
  if (Form12 == this) Form12 = nullptr;
}

void TForm12::Remerciements1Click() {
  // The call returns silently when the window does not exist or the main window is busy.
  if (!Form12 || (Form1 && Form1->Busy)) return;
  CentreWindowOver(*Form12, Form1);
  Form12->ShowModal(Form12);
}

void TForm12::ApplyTexts(const std::function<QString(int line)>& lineText, const QString& languageName) {
  for (size_t i = 0; i < TranslationCredits.size(); ++i) {
    const TTranslationCredit& c = TranslationCredits[i];
    const QString credit = QString::fromUtf8(c.Credit);
    // The last credit is taken as the Korean one. Unless the interface is Hangul, it gets a fixed
    // English caption followed by two spaces.
    const bool korean = i + 1 == TranslationCredits.size();
    QString text;
    if (korean && languageName != "Hangul")
      text = QStringLiteral("Korean translation:") + "  " + credit;  // the fixed English text
    else
      text = (lineText ? lineText(c.Line) : EnglishTable().Line(c.Line)) + " " + credit;
    Labels[i]->setText(text);
  }
}

void TForm12::FormShow() {
  for (size_t i = 0; i < TranslationCredits.size(); ++i) {
    const TTranslationCredit& c = TranslationCredits[i];
    // Page is a pointer to a member of the web settings. A null pointer or an empty address leaves
    // the label as plain text.
    Labels[i]->SetLinked(c.Page && !(WebAddresses::Settings().*c.Page).empty());
  }
}

void TForm12::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

void TForm12::Button1Click() { close(); }

void TForm12::LabelClick(int index) {
  const TTranslationCredit& c = TranslationCredits[static_cast<size_t>(index)];
  // The same checks as in FormShow, so clicking an unlinked label does nothing.
  if (!c.Page) return;
  const std::string& page = WebAddresses::Settings().*c.Page;
  // A label without a page is plain text; a page that fails is reported.
  if (!page.empty()) OpenWebPage(page);
}
