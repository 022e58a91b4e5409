// The three window styles: the cycle, what each shows, the tool windows on
// top, questions over stay-on-top windows, and a style that cannot apply.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QDropEvent>
#include <QKeyEvent>
#include <QUrl>
#include <filesystem>
#include <unistd.h>

#include "automation/U_batch.h"
#include "automation/U_script.h"
#include "imageio/picture_codec.h"
#include "mainwindow/U_Main.h"
#include "mainwindow/U_credits.h"
#include "mainwindow/pane.h"
#include "mainwindow/toolbar.h"
#include "parameters/U_controls.h"
#include "platform/window_style.h"
#include "tests/app/app_support.h"
#include "tests/support/pictures.h"
#include "tools/U_text.h"

namespace fs = std::filesystem;

namespace {

class WindowStylesTest : public ::testing::Test {
 protected:
  // The global tool windows are created before the main form. The sheet and palette are saved so
  // TearDown can restore them.
  void SetUp() override {
    TestApp();
    Form2 = new TForm2;
    Form9 = new TForm9;
    Form12 = new TForm12;
    Form14 = new TForm14;
    Form4 = new TForm4;
    form = new TForm1;
    sheet = qApp->styleSheet();
    palette = QApplication::palette();
  }
  void TearDown() override {
    delete form;
    // Windows are deleted in the reverse order of creation, then their globals are cleared.
    for (QWidget* w : std::initializer_list<QWidget*>{Form4, Form14, Form12, Form9, Form2}) delete w;
    Form4 = nullptr, Form14 = nullptr, Form12 = nullptr, Form9 = nullptr, Form2 = nullptr;
    // The other tests run without a style.
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
  }
  QString sheet;
  QPalette palette;
  // Stay-on-top is read from the window's flags.
  static bool OnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
  TForm1* form = nullptr;
};

// Insert pressed while a child of the main window holds the focus (as
// after a click on the tool bar) steps the style once.
TEST_F(WindowStylesTest, OneInsertIsOneStepWhenAChildHasTheFocus) {
  form->show();
  form->activateWindow();
  form->ScrollBox1->setFocusPolicy(Qt::StrongFocus);
  form->ScrollBox1->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), form->ScrollBox1);
  // Carbon1Click selects Charcoal, skin 1, and focus is set again afterwards. One Insert steps
  // from 1 to 3; reaching 2 would mean the key was handled twice.
  form->Carbon1Click();
  form->show();
  form->activateWindow();
  form->ScrollBox1->setFocus();
  QApplication::processEvents();
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(form->ScrollBox1, &insert);
  EXPECT_EQ(form->SkinNumber, 3);  // Charcoal -> Obsidian, not on to Slate
}

TEST_F(WindowStylesTest, InsertCyclesThroughTheStylesAndEachShowsItsOwnDecorations) {
  struct Expect {
    int skin;
    const char* action;
    const char* engine;
    QColor pane;
    bool light;
  };
  // Starting from skin 1, Insert steps 1 → 3 → 2 → 1.
  const Expect cycle[] = {
      {3, "Obsidian2", "Obsidian", QColor(44, 44, 44), true},
      {2, "Slate2", "Emerald Light Slate", QColor(171, 171, 173), true},
      {1, "Carbon2", "Charcoal Dark Slate", QColor(44, 44, 44), false},
  };
  Form9->show();
  for (const Expect& e : cycle) {
    SCOPED_TRACE(e.engine);
    Form4->show();
    form->FormKeyDown(Qt::Key_Insert, false);
    EXPECT_EQ(form->SkinNumber, e.skin);
    EXPECT_EQ(CurrentWindowStyle(), e.engine);
    for (const char* a : {"Carbon2", "Slate2", "Obsidian2"})
      EXPECT_EQ(form->Action(a)->isChecked(), std::string(a) == e.action) << a;
    // There are six reflections, two per style. For skin 3, i / 2 == 2 shows only indices 4 and 5.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(form->Reflections[i]->isVisibleTo(form->Panel1), i / 2 == e.skin - 1) << i;
    EXPECT_EQ(Form4->Image5->isVisibleTo(Form4), e.skin == 1);
    EXPECT_EQ(Form4->Image3->isVisibleTo(Form4), e.skin == 2);
    EXPECT_EQ(Form4->Image9->isVisibleTo(Form4), e.skin == 3);
    EXPECT_EQ(Form4->LightStyle(), e.light);
    EXPECT_FALSE(Form4->isVisible());  // left hidden until asked for
    // The pane's background.
    form->ScrollBox1->SetPictureVisible(false);
    const QImage shot = form->ScrollBox1->grab().toImage();
    bool found = false;
    for (int x = 0; x < shot.width() && !found; ++x)
      found = (shot.pixelColor(x, 2).rgb() & 0xFFFFFF) == (QColor(e.pane).rgb() & 0xFFFFFF);
    EXPECT_TRUE(found);
    form->ScrollBox1->SetPictureVisible(true);
    // The tool windows stay on top, the script window only under Charcoal.
    EXPECT_TRUE(OnTop(Form2));
    EXPECT_TRUE(OnTop(Form12));
    EXPECT_TRUE(OnTop(Form9));
    EXPECT_TRUE(Form9->isVisible());  // re-shown after its flags changed
    EXPECT_EQ(OnTop(Form14), e.skin == 1);
  }
}

TEST_F(WindowStylesTest, TheMenuItemsAndTheSavedStyleSwitch) {
  form->Action("Slate2")->trigger();
  EXPECT_EQ(form->SkinNumber, 2);
  form->Action("Obsidian2")->trigger();
  EXPECT_EQ(form->SkinNumber, 3);
  form->Slate1Click();
  EXPECT_EQ(CurrentWindowStyle(), "Emerald Light Slate");
  form->Action("Carbon2")->trigger();
  EXPECT_EQ(form->SkinNumber, 1);
}

// Starts from Slate so that an unchanged style can be told apart from the default.
TEST_F(WindowStylesTest, AStyleThatCannotApplyIsReportedAndTheOldOneStays) {
  form->Action("Slate2")->trigger();
  const QPalette before = QApplication::palette();
  ScriptedDialogs dialogs;
  // An unknown name fails with a message, and both the current style and the palette stay as they
  // were.
  EXPECT_FALSE(ApplyWindowStyle("Velvet"));
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"The window style \"Velvet\" cannot be applied."}));
  EXPECT_EQ(CurrentWindowStyle(), "Emerald Light Slate");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
}

TEST_F(WindowStylesTest, TheSourcePaneStillTakesDropsAfterEachSwitch) {
  for (const char* style : {"Obsidian2", "Slate2", "Carbon2"}) {
    form->Action(style)->trigger();
    EXPECT_TRUE(form->ScrollBox1->acceptDrops()) << style;
  }
}

TEST_F(WindowStylesTest, StayOnTopWindowsAreNormalWhileAQuestionShows) {
  Form12->show();
  SetStaysOnTop(Form12, true);
  bool normalMeanwhile = false;
  ScriptedDialogs dialogs;
  // during runs while the question is on screen, so it sees the window's flags at that moment.
  dialogs.during = [&] { normalMeanwhile = !OnTop(Form12); };
  Dialogs::AskOkCancel("Really?");
  EXPECT_TRUE(normalMeanwhile);
  // The flag comes back once the question closes, and the window is still shown.
  EXPECT_TRUE(OnTop(Form12));
  EXPECT_TRUE(Form12->isVisible());
  // A plain message leaves them as they are.
  Dialogs::ShowMessage("Fine");
  EXPECT_FALSE(normalMeanwhile && !OnTop(Form12));
}

}  // namespace
