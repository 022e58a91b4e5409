// Applying a language to the program's windows, choosing one by name, from
// the menu or from the locale, and keeping it across a restart.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include <QTableWidget>
#include <QGroupBox>
#include <QLabel>
#include "mainwindow/U_About.h"
#include "mainwindow/U_Paypal.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/link_label.h"
#include "languages/U_Repository.h"
#include "languages/language_bindings.h"
#include "languages/language_choice.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/pane.h"
#include "mainwindow/settings_file.h"
#include "mainwindow/toolbar.h"
#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/startup_arguments.h"
#include "platform/version_check.h"
#include "platform/web_addresses.h"
#include "tools/U_printpreview.h"
#include "tools/U_resize.h"
#include "tools/U_retouch.h"
#include "tests/app/app_support.h"

// This lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The main window with the windows ApplyLanguage reaches, made and freed in
// the program's order, its settings file in a folder of its own.
class Program {
 public:
  // The repository is made only once and kept across instances. The foreground seam is fixed to
  // true so startup work does not wait on window focus.
  explicit Program(const QString& settingsPath) {
    TestApp();
    SetStartupArguments({});
    form = new TForm1;
    Form2 = new TForm2;
    Form4 = new TForm4;
    if (!Repository) Repository = new TRepository;
    form->SettingsPath = settingsPath;
    form->Seams.IsForeground = [] { return true; };
  }
  // Form4 and Form2 are reset to null after deletion, so the next Program, and any code testing
  // them, sees no stale window.
  ~Program() {
    delete form;
    delete Form4;
    Form4 = nullptr;
    delete Form2;
    Form2 = nullptr;
  }
  // Startup work, including reading the settings file, happens on the first idle pass. A failed
  // ASSERT here ends only this function, not the calling test.
  void FirstIdle() {
    RunLoopFor(30);
    ASSERT_TRUE(form->FirstIdleDone());
  }
  TForm1* form = nullptr;
};

class ApplyLanguageTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order: the folder, then the settings path inside it, then
  // the program that uses that path, then its form.
  QTemporaryDir dir_;
  QString settings_ = dir_.filePath("Vellumine.ini");
  std::unique_ptr<Program> program_ = std::make_unique<Program>(settings_);
  TForm1* form = program_->form;

  const TLanguageText& Table(const char* name) { return TableOf(*FindUiLanguage(name)); }
  void Set(const char* name) { SetLanguage(*form, *FindUiLanguage(name)); }
  // This returns the name of the first language whose menu action is checked, or an empty string
  // when none is.
  QString CheckedLanguage() const {
    for (const TUiLanguageEntry& l : UiLanguages())
      if (form->Action(l.Action)->isChecked()) return l.Name;
    return {};
  }
};

TEST_F(ApplyLanguageTest, OnlyTheMainWindowAndItsMenuBarTurnRightToLeftForArabic) {
  Set("Arab");
  EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form->ActionMainMenuBar1->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form->ScrollBox1->layoutDirection(), Qt::LeftToRight);  // the panes are not mirrored
  EXPECT_EQ(Form4->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(Form2->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(form->Action("Ouvrir")->text(), Table("Arab")[1]);
  EXPECT_TRUE(form->Action("Arabe1")->isChecked());
  Set("English");
  EXPECT_EQ(form->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(form->ActionMainMenuBar1->layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(CheckedLanguage(), "English");
}

// Each language is applied in turn on the same form, so every check also shows that the previous
// language left nothing behind.
TEST_F(ApplyLanguageTest, EveryLanguageReachesTheMenusActionsHintsAndParametersWindow) {
  for (const TUiLanguageEntry& l : UiLanguages()) {
    SCOPED_TRACE(l.Name);
    SetLanguage(*form, l);
    const TLanguageText& t = TableOf(l);
    ASSERT_EQ(t.Count(), kLanguageTableLines);
    EXPECT_EQ(form->LanguageName, l.Name);
    EXPECT_EQ(form->findChild<QMenu*>("File1")->title(), t[0]);
    EXPECT_EQ(form->findChild<QMenu*>("Edit1")->title(), t[7]);
    EXPECT_EQ(form->findChild<QMenu*>("About1")->title(), t[22]);
    EXPECT_EQ(form->findChild<QMenu*>("Changelangage1")->title(), t[6]);
    EXPECT_EQ(form->Action("Savedrawing1")->text(), t[2]);
    EXPECT_EQ(form->Action("CancelProcess1")->text(), t[18]);
    EXPECT_EQ(form->Action("Scripting1")->text(), t[208]);
    EXPECT_EQ(form->Panel1->Hints[0], t[1]);
    EXPECT_EQ(form->Panel1->Hints[6], t[28]);
    EXPECT_EQ(form->Panel1->Hints[14], t[30]);
    EXPECT_EQ(form->ScrollBox2->toolTip(), t[26]);
    EXPECT_EQ(InterfaceMessages.StopProcessMsg, t[168]);
    EXPECT_EQ(InterfaceMessages.TextureCaption, t[77]);
    EXPECT_EQ(Form4->windowTitle(), t[42]);
    EXPECT_EQ(Form4->Loadparameters1->text(), t[111]);
    // The draw button's text carries seven leading spaces before the table text.
    EXPECT_EQ(Form4->SpeedButton1->text(), QString(7, ' ') + t[80]);
    EXPECT_EQ(Form4->ComboBox2->itemText(0), t[108]);
    EXPECT_EQ(CheckedLanguage(), l.Name);
    // The widening blanks are a minimum width, never part of a text.
    EXPECT_FALSE(form->Action("Ouvrir")->text().endsWith(' '));
    EXPECT_GT(form->findChild<QMenu*>("Edit1")->minimumWidth(), 0);
  }
}

namespace {
// Answers the update check at once with the current version.
class CurrentVersionFetcher : public VersionFetcher {
 public:
  // The reply arrives synchronously inside Start, so the update check finishes before Check4Update
  // returns.
  void Start(const std::string&, std::function<void(const TVersionReply&)> done) override {
    done({true, 200, "3.30", {}});
  }
};
}  // namespace

// The main window's own questions follow the language: the web texts are
// shared messages like the stop question.
TEST_F(ApplyLanguageTest, TheMainWindowAsksInTheLanguageApplied) {
  // A site address is set so the online-help action reaches its message; Restore puts the previous
  // addresses back at the end.
  TWebSettings site;
  site.Site = "https://www.example.org";
  WebAddresses::Override(site);
  CurrentVersionFetcher fetcher;
  form->Seams.VersionClient = &fetcher;
  for (const char* name : {"German", "English"}) {
    SCOPED_TRACE(name);
    Set(name);
    ScriptedDialogs dialogs(TDialogAnswer::Cancel);
    form->Check4Update();
    form->Aideenligne1Click();
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{Table(name)[181].toStdString(),
                                                         Table(name)[25].toStdString()}));
  }
  // Checking that the two languages differ keeps the loop from passing on identical texts.
  EXPECT_NE(Table("German")[181], Table("English")[181]);
  form->Seams.VersionClient = nullptr;
  WebAddresses::Restore();
}

TEST_F(ApplyLanguageTest, StyleNamesAreJapaneseOnlyInJapanese) {
  Set("Japanese");
  EXPECT_EQ(form->Action("Carbon2")->text(), QString::fromUtf8("チャコール"));
  EXPECT_EQ(form->Action("Obsidian2")->text(), QString::fromUtf8("黒曜石"));
  EXPECT_EQ(form->Action("Slate2")->text(), QString::fromUtf8("スレート"));
  // Languages other than Japanese get the English style names.
  Set("German");
  EXPECT_EQ(form->Action("Carbon2")->text(), "Charcoal");
  EXPECT_EQ(form->Action("Obsidian2")->text(), "Obsidian");
  EXPECT_EQ(form->Action("Slate2")->text(), "Slate");
  EXPECT_EQ(Form4->SpeedButton1->text(), QString::fromUtf8("       Zeichnen!"));
}

TEST_F(ApplyLanguageTest, TheChosenEffectStaysChosenAndItsCaptionsChangeLanguage) {
  // Choosing an effect here also fills its caption labels, which are the texts compared before and
  // after the change.
  Form4->Selection.ClickItem(ListIndexForEffect(MergeEffect));
  ASSERT_EQ(Form4->Selection.CurrentEffect, MergeEffect);
  const QString englishCaption = Form4->CaptionLabels[0]->text();
  Set("French");
  EXPECT_EQ(Form4->Selection.CurrentEffect, MergeEffect);
  const int item = ListIndexForEffect(MergeEffect);
  // The list item must be rebuilt from the French table, line by line, through the same
  // EffectListText used to make it.
  EXPECT_EQ(QString::fromStdString(Form4->Selection.Items[item]),
            QString::fromStdString(EffectListText(item, [](int n) {
              return TableOf(*FindUiLanguage("French")).Line(n).toStdString();
            })));
  EXPECT_EQ(Form4->Edit1->text(), QString::fromStdString(Form4->Selection.Items[item]).trimmed());
  EXPECT_NE(Form4->CaptionLabels[0]->text(), englishCaption);
}

TEST_F(ApplyLanguageTest, AShortTableLeavesItsMissingLinesEmpty) {
  TLanguageText table = Table("English");
  table.Lines.removeLast();  // 237 lines: line 237 ("Abstract") is missing
  // ApplyLanguage takes the table directly, so the name that SetLanguage would record is set here
  // by hand.
  form->LanguageName = "English";
  ApplyLanguage(*form, table);
  EXPECT_EQ(Form4->Selection.Items[29], "");
  EXPECT_EQ(form->Action("Ouvrir")->text(), table[1]);
}

TEST_F(ApplyLanguageTest, AWindowMadeLaterStartsInTheLanguageApplied) {
  Set("Russian");
  delete Form4;
  // A window built after a language has been applied must read the current language as it is
  // constructed.
  Form4 = new TForm4;
  EXPECT_EQ(Form4->windowTitle(), Table("Russian")[42]);
  EXPECT_EQ(Form4->Selection.Items[1], Table("Russian")[82].toStdString());
}

TEST_F(ApplyLanguageTest, WithoutALanguageEverythingIsEnglish) {
  // Before any language: the English table's texts, and every question has one.
  EXPECT_EQ(form->LanguageName, "void");
  EXPECT_EQ(form->Action("Impression1")->text(), QString::fromUtf8("Print…"));
  EXPECT_EQ(form->findChild<QMenu*>("Changelangage1")->title(), QString::fromUtf8("Change language…"));
  EXPECT_EQ(InterfaceMessages.StopProcessMsg, "Do you really wish to stop the process?");
  EXPECT_EQ(InterfaceMessages.OverwriteFileMsg, Table("English")[166]);
  EXPECT_EQ(InterfaceMessages.CropImageMsg, Table("English")[167]);
  EXPECT_EQ(Form4->windowTitle(), "Drawing parameters");
  EXPECT_EQ(CheckedLanguage(), "");
}

TEST_F(ApplyLanguageTest, AnUnknownNameAppliesNothingAndIsWrittenBack) {
  {
    // A lowercase name is written that matches no language, to test how unknown names are handled.
    TSettings s;
    s.LanguageName = "english";
    QFile f(settings_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(FormatSettings(s)));
  }
  program_->FirstIdle();
  // The unknown name is kept as read, yet nothing is applied, so the texts stay English.
  EXPECT_EQ(form->LanguageName, "english");
  EXPECT_EQ(CheckedLanguage(), "");
  EXPECT_EQ(form->Action("Ouvrir")->text(), "Open a picture");
  EXPECT_EQ(InterfaceMessages.StopProcessMsg, "Do you really wish to stop the process?");
  form->FormClose();
  QFile f(settings_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Closing writes the settings back, and the name survives unchanged.
  EXPECT_EQ(ParseSettings(f.readAll().toStdString()).LanguageName, "english");
}

TEST_F(ApplyLanguageTest, TheFirstStartFollowsTheLocale) {
  // LC_ALL is set but empty, LC_MESSAGES asks for French and LANG for German; French winning shows
  // that the empty value is skipped and LC_MESSAGES comes before LANG.
  const std::map<std::string, QString> env = {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE"}};
  // The seam makes detection read this map instead of the process environment; unlisted names read
  // as empty.
  form->Seams.DetectLanguageFromLocale = [&] {
    DetectLanguageFromLocale(*form, [&](const char* n) { return env.count(n) ? env.at(n) : QString(); });
  };
  program_->FirstIdle();
  EXPECT_EQ(form->LanguageName, "French");
  EXPECT_EQ(form->Action("Ouvrir")->text(), Table("French")[1]);
  EXPECT_TRUE(form->Action("Francais1")->isChecked());
}

TEST_F(ApplyLanguageTest, KoreanChosenFromTheMenuIsBackAfterARestart) {
  program_->FirstIdle();
  // The Korean menu action records the language under the name Hangul.
  form->Action("Coreen1")->trigger();
  EXPECT_EQ(form->LanguageName, "Hangul");
  EXPECT_EQ(form->Action("Ouvrir")->text(), Table("Hangul")[1]);
  form->FormClose();

  program_.reset();
  EXPECT_EQ(InterfaceMessages.StopProcessMsg, "Do you really wish to stop the process?");  // the end resets
  // The new program reuses the same settings path, so the file written at close carries over. Its
  // texts stay English until the first idle pass reads that file.
  program_ = std::make_unique<Program>(settings_);
  form = program_->form;
  EXPECT_EQ(form->Action("Ouvrir")->text(), "Open a picture");
  program_->FirstIdle();
  EXPECT_EQ(form->LanguageName, "Hangul");
  EXPECT_TRUE(form->Action("Coreen1")->isChecked());
  EXPECT_EQ(CheckedLanguage(), "Hangul");
  EXPECT_EQ(form->Action("Ouvrir")->text(), Table("Hangul")[1]);
  EXPECT_EQ(InterfaceMessages.StopProcessMsg, Table("Hangul")[168]);
}

TEST_F(ApplyLanguageTest, ToolWindowsTakeTheirTextsAndKoreanOk) {
  auto print = std::make_unique<TForm6>();
  auto resize = std::make_unique<TForm10>();
  auto modify = std::make_unique<TForm11>();
  // The print preview title starts in English with a trailing space.
  EXPECT_EQ(print->windowTitle(), "Print preview ");
  Set("Hangul");
  EXPECT_EQ(print->Button2->text(), QString::fromUtf8("확인"));
  EXPECT_EQ(resize->Button1->text(), QString::fromUtf8("확인"));
  EXPECT_EQ(print->windowTitle(), Table("Hangul")[126]);
  EXPECT_EQ(resize->CheckBox1->text(), Table("Hangul")[156]);
  EXPECT_EQ(modify->windowTitle(), Table("Hangul")[158]);
  EXPECT_EQ(modify->Button2->text(), Table("Hangul")[165]);
  Set("French");
  EXPECT_EQ(print->Button2->text(), "OK");
  EXPECT_EQ(resize->Button1->text(), "OK");
  EXPECT_EQ(print->RadioButton1->text(), Table("French")[132]);
}

TEST_F(ApplyLanguageTest, PrintPreviewCaptionsFollowTheLanguage) {
  auto print = std::make_unique<TForm6>();
  // The print preview's default captions are English with trailing spaces.
  EXPECT_EQ(print->Label6->text(), "Printer ");
  EXPECT_EQ(print->GroupBox1->title(), "Position and size of image ");
  Set("German");
  EXPECT_EQ(print->Label6->text(), Table("German")[127]);
  EXPECT_EQ(print->Label1->text(), Table("German")[128]);
  EXPECT_EQ(print->GroupBox1->title(), Table("German")[131]);
  EXPECT_EQ(print->RadioGroup1->title(), Table("German")[190]);
}

TEST_F(ApplyLanguageTest, TheBatchWindowFollowsTheLanguage) {
  EXPECT_EQ(Form2->windowTitle(), "Batch processing");
  Set("Greek");
  const TLanguageText& greek = Table("Greek");
  EXPECT_EQ(Form2->windowTitle(), greek[36]);
  EXPECT_EQ(Form2->Label1->text(), greek[33]);
  EXPECT_EQ(Form2->Label2->text(), greek[34]);
  EXPECT_EQ(Form2->CheckBox1->text(), greek[35]);
  EXPECT_EQ(Form2->Button1->text(), greek[37]);
  EXPECT_EQ(Form2->Button4->text(), greek[38]);
  EXPECT_EQ(Form2->Button5->text(), greek[39]);
}

TEST_F(ApplyLanguageTest, TheScriptWindowFollowsTheLanguageAndStartsInIt) {
  auto script = std::make_unique<TForm14>();
  EXPECT_EQ(script->windowTitle(), "Script");
  EXPECT_EQ(script->PopupEntry(scInvertColors)->text(), "Invert colors");
  Set("Spanish");
  const TLanguageText& spanish = Table("Spanish");
  EXPECT_EQ(script->windowTitle(), spanish[208]);
  EXPECT_EQ(script->Newscript1->text(), spanish[209]);
  EXPECT_EQ(script->Loadscript1->text(), spanish[210]);
  EXPECT_EQ(script->Savescript1->text(), spanish[211]);
  EXPECT_EQ(script->AddCurrentEffect1->text(), spanish[212]);
  const std::pair<int, int> entries[] = {{scStoreLeftImage, 213},  {scStoreRightImage, 214}, {scRetrieveToLeft, 215},
                                         {scRetrieveToRight, 216}, {scSwapImages, 217},      {scRestoreSource, 218},
                                         {scResizeLeftImage, 219}, {scResizeRightImage, 220}, {scAutoContrast, 17},
                                         {scInvertColors, 236}};
  for (auto [code, line] : entries) EXPECT_EQ(script->PopupEntry(code)->text(), spanish[line]) << code;
  EXPECT_EQ(script->Deleteline1->text(), spanish[223]);
  EXPECT_EQ(script->Insertline1->text(), spanish[224]);
  EXPECT_EQ(script->NewScriptMsg, spanish[225]);
  EXPECT_EQ(script->StringGrid1->horizontalHeaderItem(0)->text(), spanish[226]);
  // The grid's first cell mirrors the header text.
  EXPECT_EQ(QString::fromStdString(script->Grid.Cell(0, 0)), spanish[226]);
  EXPECT_EQ(script->SpeedButton1->text(), spanish[227]);
  // A script window made later starts in the chosen language.
  script.reset();
  script = std::make_unique<TForm14>();
  EXPECT_EQ(script->windowTitle(), spanish[208]);
  EXPECT_EQ(script->StringGrid1->horizontalHeaderItem(0)->text(), spanish[226]);
}

TEST_F(ApplyLanguageTest, AboutDonationAndCreditsWindowsFollowTheLanguage) {
  auto about = std::make_unique<TForm3>();
  auto donation = std::make_unique<TForm8>();
  auto credits = std::make_unique<TForm12>();
  // English from creation, before any language is chosen.
  EXPECT_EQ(about->windowTitle(), "About Vellumine");
  EXPECT_EQ(donation->ComboBox1->itemText(6), "$15 - caffeine overload!");
  EXPECT_EQ(credits->Labels[3]->text(), Table("English")[170] + " the Vellumine team");
  EXPECT_EQ(credits->Labels[20]->text(), "Korean translation:  the Vellumine team");

  Set("French");
  EXPECT_EQ(about->windowTitle(), Table("French")[23]);
  EXPECT_EQ(about->Label1->toolTip(), Table("French")[41]);
  // Label2 and Label3 trade visibility: French shows Label3 and Korean shows Label2.
  EXPECT_TRUE(about->Label2->isHidden());
  EXPECT_FALSE(about->Label3->isHidden());
  EXPECT_EQ(donation->windowTitle(), Table("French")[135]);
  EXPECT_EQ(donation->Label1->text(), Table("French")[136]);
  EXPECT_EQ(donation->Button1->text(), Table("French")[137]);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(donation->ComboBox1->itemText(i), Table("French")[183 + i]);
  EXPECT_EQ(credits->windowTitle(), Table("French")[169]);
  EXPECT_EQ(credits->Labels[3]->text(), Table("French")[170] + " the Vellumine team");
  EXPECT_EQ(credits->Labels[20]->text(), "Korean translation:  the Vellumine team");

  Set("Hangul");
  EXPECT_FALSE(about->Label2->isHidden());
  EXPECT_TRUE(about->Label3->isHidden());
  EXPECT_EQ(credits->Labels[20]->text(), Table("Hangul")[235] + " the Vellumine team");
  EXPECT_EQ(credits->Labels[0]->text(), Table("Hangul")[172] + " the Vellumine team");
}

TEST(LanguageBindings, BindingsFollowTheirTargetsAndGiveOkForKorean) {
  TestApp();
  // The count is read first, since other windows may have left bindings of their own.
  const int before = LanguageBindingCount();
  auto* window = new QWidget;
  auto* button = new QPushButton(window);
  {
    TLanguageBinder bind(window, TLanguageStep::Frames);
    bind.Title(window, 115);
    bind.Text(button, 116, "[", "]");
    bind.Custom([button](const TLanguageApplication& a) { button->setToolTip(a.OkText()); });
  }
  // By the end of the binder's block the bindings have already been applied in English.
  EXPECT_EQ(window->windowTitle(), "Frame parameters");
  EXPECT_EQ(button->text(), "[Frame style ]");
  EXPECT_EQ(button->toolTip(), "OK");
  const TLanguageText korean = EmbeddedLanguageText("Hangul", "");
  ApplyBindings(korean, "Hangul");
  EXPECT_EQ(window->windowTitle(), korean[115]);
  EXPECT_EQ(button->text(), "[" + korean[116] + "]");
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("확인"));
  // Each call on the binder adds one binding, three in all, and deleting their window removes
  // them.
  EXPECT_EQ(LanguageBindingCount(), before + 3);
  delete window;
  EXPECT_EQ(LanguageBindingCount(), before);
  // With the widgets gone, applying the bindings again must reach nothing.
  ApplyBindings(korean, "Hangul");  // nothing left to reach
}

}  // namespace
