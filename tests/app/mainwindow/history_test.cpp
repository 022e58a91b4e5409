#include <gtest/gtest.h>

#include <string>

#include "mainwindow/history.h"

namespace {

// Pictures are stand-in byte strings: the history only keeps them.
std::vector<uint8_t> Pic(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const THistoryStep* step) {
  return step ? std::string(step->Jpeg.begin(), step->Jpeg.end()) : std::string("<none>");
}

// The start state: the two design pictures at positions 1 and 2.
THistory Started() {
  THistory h;
  h.Save(hkSource, Pic("design source"), "design");
  h.Save(hkResult, Pic("design result"), "");
  return h;
}

}  // namespace

TEST(History, StartsWithTheDesignPicturesAndNothingToUndo) {
  THistory h = Started();
  EXPECT_EQ(h.Pos(), 2);
  EXPECT_EQ(h.SourceStepIndex(), 0);
  EXPECT_EQ(h.ResultStepIndex(), 0);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  EXPECT_FALSE(h.Save(3, Pic("x"), ""));
  EXPECT_EQ(h.Pos(), 2);
}

TEST(History, RenderUndoRedo) {
  THistory h = Started();
  h.Save(hkResult, Pic("render"), "Pencil sketch 1");
  EXPECT_TRUE(h.CanUndo());
  const THistoryStep* s = h.Undo();
  EXPECT_EQ(Text(s), "design result");
  EXPECT_EQ(h.Pos(), 2);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_TRUE(h.CanRedo());
  s = h.Redo();
  EXPECT_EQ(Text(s), "render");
  EXPECT_EQ(s->Name, "Pencil sketch 1");
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Redo(), nullptr);  // nothing after: nothing moves
  EXPECT_EQ(h.Pos(), 3);
}

TEST(History, UndoWalksBothKindsInOrder) {
  THistory h = Started();
  h.Save(hkResult, Pic("render"), "fx");
  h.Save(hkSource, Pic("cropped"), "photo");
  EXPECT_EQ(Text(h.Undo()), "design source");
  EXPECT_EQ(h.Undo()->Kind, hkResult);
  EXPECT_EQ(h.Pos(), 2);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(Text(h.Redo()), "render");
  EXPECT_EQ(Text(h.Redo()), "cropped");
}

TEST(History, FirstStepOfAKindReloadsWithoutMoving) {
  THistory h = Started();
  const THistoryStep* s = h.Undo();
  EXPECT_EQ(Text(s), "design result");
  EXPECT_EQ(h.Pos(), 2);
}

TEST(History, NewStepAfterUndoDropsTheUndoneSteps) {
  THistory h = Started();
  h.Save(hkResult, Pic("r1"), "a");
  h.Save(hkResult, Pic("r2"), "b");
  h.Save(hkSource, Pic("s1"), "c");
  h.Undo();
  h.Undo();
  EXPECT_TRUE(h.CanRedo());
  h.Save(hkSource, Pic("s-new"), "d");
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Redo(), nullptr);
  EXPECT_EQ(h.SourceStepCount(), 2u);
  EXPECT_EQ(h.ResultStepCount(), 2u);
  // Walking back now meets only what is still stored.
  EXPECT_EQ(Text(h.Undo()), "design source");
  EXPECT_EQ(Text(h.Undo()), "design result");  // back past r1, the result in effect
  EXPECT_FALSE(h.CanUndo());
}

TEST(History, SixHundredStepsStayWithinTheLimitAndWalkBackInOrder) {
  THistory h = Started();
  for (int i = 0; i < 600; ++i) {
    h.Save(hkResult, Pic("r" + std::to_string(i)), "");
    ASSERT_LE(h.Pos(), HistoryRoomAt);
  }
  EXPECT_EQ(h.Pos(), HistoryRoomAt);
  int expected = 598;
  int undos = 0;
  while (h.CanUndo()) {
    ASSERT_EQ(Text(h.Undo()), "r" + std::to_string(expected--));
    ++undos;
  }
  EXPECT_GT(undos, 500);
  // The oldest steps are gone; what is left still redoes to the newest.
  while (h.CanRedo()) h.Redo();
  EXPECT_EQ(h.Pos(), HistoryRoomAt);
  EXPECT_EQ(h.ResultStepIndex(), static_cast<int>(h.ResultStepCount()) - 1);
  // Room keeps being made for new steps.
  h.Save(hkSource, Pic("late source"), "");
  EXPECT_EQ(h.Pos(), HistoryRoomAt);
  EXPECT_EQ(Text(h.Undo()), "late source");  // the only source step left
}
