// A slider row of the parameters window moved by hand: the model takes the
// value, and the slider, its label and the stored value show what the model
// kept, also where the minimum and maximum sizes of Pixelation hold each
// other.
#include <gtest/gtest.h>

#include <QSlider>

#include "parameters/U_controls.h"
#include "parameters/effect_catalogue.h"
#include "platform/timer.h"
#include "tests/app/program_windows.h"

namespace {

constexpr int Pixelation = 10;
constexpr int MinSize = 3, MaxSize = 4;  // slots of rows 4 and 5

struct SliderMove {
  const char* what;
  int slot, value;
  int minSize, maxSize;  // the rows afterwards
};

class SliderRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->LeftButtonDown = [] { return false; };
    form->show();
    form->Selection.SelectItem(ListIndexForEffect(Pixelation));
    form->Selection.ListBox1Click();
  }
  void TearDown() override { form->hide(); }
  // Rows 4 and 5 at 40 and 80, the preview and the stop flag at rest.
  void StartAt40And80() {
    form->Selection.ParamValues[Pixelation][MinSize] = 40;
    form->Selection.ParamValues[Pixelation][MaxSize] = 80;
    form->Selection.Edit1Change();
    form->Timer1->SetInterval(0);
    windows.main->SetAbortRendering(false);
  }

  MainAndParametersWindows windows;
  TForm4* form = Form4;
};

TEST_F(SliderRowsTest, TheSliderTheLabelAndTheStoredValueShowWhatTheModelKept) {
  const SliderMove moves[] = {
      {"a plain move", MaxSize, 60, 40, 60},
      {"the maximum below the minimum pulls the minimum down", MaxSize, 20, 20, 20},
      {"the minimum above the maximum springs back to it", MinSize, 90, 80, 80},
  };
  for (const SliderMove& m : moves) {
    SCOPED_TRACE(m.what);
    StartAt40And80();
    ASSERT_EQ(form->TrackBars[MinSize]->value(), 40);
    ASSERT_EQ(form->TrackBars[MaxSize]->value(), 80);

    form->TrackBars[m.slot]->setValue(m.value);

    const int expected[2] = {m.minSize, m.maxSize};
    for (int slot : {MinSize, MaxSize}) {
      const int want = expected[slot - MinSize];
      EXPECT_EQ(form->Selection.Rows[slot].Position(), want) << slot;
      EXPECT_EQ(form->TrackBars[slot]->value(), want) << slot;
      EXPECT_EQ(form->ValueLabels[slot]->text(), QString::number(want)) << slot;
      EXPECT_EQ(form->Selection.ParamValues[Pixelation][slot], want) << slot;
    }
    // The button is up: the preview stops and comes again half a second on.
    EXPECT_TRUE(windows.main->AbortRendering());
    EXPECT_EQ(form->Timer1->Interval(), 500);
  }
}

}  // namespace
