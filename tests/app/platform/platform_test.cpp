// The event model: idle dispatch, the idle gate, the timer wrapper, the
// guard and the throttled pump.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/idle.h"
#include "platform/pump.h"
#include "platform/text_lines.h"
#include "platform/timer.h"
#include "imaging/core/render_host.h"
#include "tests/app/app_support.h"

namespace {

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    Idle::SetHandler([this] { ++idleRuns; });
  }
  void TearDown() override { Idle::SetHandler({}); }
  int idleRuns = 0;
};

TEST_F(IdleTest, AWaitingLoopRunsTheHandler) {
  // The real event loop, not the test clock: the handler hangs on the
  // dispatcher's about-to-wait signal.
  QEventLoop loop;
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GT(idleRuns, 0);
}

TEST_F(IdleTest, PlainProcessEventsDoesNotRunIt) {
  QTimer::singleShot(0, [] {});
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    Pump::PumpEventsNow();
  }
  EXPECT_EQ(idleRuns, 0);
}

TEST_F(IdleTest, ANestedLoopInsideWorkRunsItButAGatedBoxDoesNot) {
  // Work that pumps events and then opens a modal loop (the pause window).
  int duringNested = 0;
  int duringBox = 0;
  QTimer::singleShot(0, [&] {
    QCoreApplication::processEvents();
    const int before = idleRuns;
    RunLoopFor(30);
    duringNested = idleRuns - before;

    ScriptedDialogs dialogs;
    dialogs.during = [] { RunLoopFor(30); };
    const int beforeBox = idleRuns;
    Dialogs::ShowMessage("in the middle of work");
    duringBox = idleRuns - beforeBox;
  });
  RunLoopFor(150);
  EXPECT_GT(duringNested, 0);
  EXPECT_EQ(duringBox, 0);
}

TEST_F(IdleTest, TheHandlerDoesNotReenterItself) {
  int depth = 0, maxDepth = 0;
  Idle::SetHandler([&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    RunLoopFor(5);  // a box shown by the handler itself
    --depth;
  });
  RunLoopFor(40);
  EXPECT_EQ(maxDepth, 1);
}

TEST(TimerTest, IntervalZeroMeansStoppedAndANewIntervalRearms) {
  TestApp();
  TTimer timer;
  EXPECT_FALSE(timer.Running());
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetInterval(0);  // one-shot
  };
  timer.SetInterval(5);
  EXPECT_TRUE(timer.Running());
  RunLoopFor(60);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(timer.Interval(), 0);

  // A tick that leaves its interval keeps ticking (a retry).
  int retries = 0;
  timer.OnTimer = [&] {
    if (++retries == 3) timer.SetInterval(0);
  };
  timer.SetInterval(5);
  RunLoopFor(100);
  EXPECT_EQ(retries, 3);

  // Disabled: no ticks whatever the interval.
  TTimer disabled(nullptr, 5, false);
  int never = 0;
  disabled.OnTimer = [&] { ++never; };
  RunLoopFor(30);
  EXPECT_EQ(never, 0);
  EXPECT_FALSE(disabled.Running());
  disabled.SetEnabled(true);
  EXPECT_TRUE(disabled.Running());
}

TEST(TimerTest, TheTestClockTicksTimersInTheOrderTheyFallDue) {
  TestApp();
  ASSERT_TRUE(VirtualClock::Enabled());
  std::string order;
  TTimer a, b, c;
  a.OnTimer = [&] {
    order += 'a';
    a.SetInterval(0);
  };
  b.OnTimer = [&] {
    order += 'b';
    if (order.size() < 4) b.SetInterval(25);  // re-armed from its own tick
    else b.SetInterval(0);
  };
  c.OnTimer = [&] {
    order += 'c';
    c.SetInterval(0);
    RunLoopFor(100);  // a nested wait inside a tick never re-enters it
  };
  a.SetInterval(30);
  b.SetInterval(10);
  c.SetInterval(30);
  RunLoopFor(9);
  EXPECT_EQ(order, "");
  RunLoopFor(1);
  EXPECT_EQ(order, "b");
  // a and c fall due together at 30 and tick in the order they were armed;
  // b's second tick (at 35) comes from inside c's nested wait.
  RunLoopFor(20);
  EXPECT_EQ(order, "bacb");
  RunLoopFor(1000);
  EXPECT_EQ(order, "bacb");
  EXPECT_FALSE(a.Running() || b.Running() || c.Running());
}

TEST_F(IdleTest, APauseInsideWorkTicksDueTimersButNeverRunsTheHandler) {
  // A loop that pumps and pauses (the batch's wait for a render) never waits
  // for events, so the idle handler must not run there, while timers do.
  ASSERT_TRUE(VirtualClock::Enabled());
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetInterval(0);
  };
  timer.SetInterval(5);
  const std::int64_t start = VirtualClock::Now();
  for (int i = 0; i < 4; ++i) Pump::Pause(1);
  EXPECT_EQ(ticks, 0);
  Pump::Pause(1);
  EXPECT_EQ(ticks, 1);
  for (int i = 0; i < 20; ++i) Pump::Pause(1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(VirtualClock::Now() - start, 25);
  EXPECT_EQ(idleRuns, 0);
}

TEST(TimerTest, ReArmingRestartsTheCount) {
  TestApp();
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    timer.SetInterval(0);
  };
  timer.SetInterval(60);
  for (int i = 0; i < 4; ++i) {
    RunLoopFor(30);
    timer.SetInterval(60);  // the debounce: each change pushes the tick back
  }
  EXPECT_EQ(ticks, 0);
  RunLoopFor(150);
  EXPECT_EQ(ticks, 1);
}

TEST(GuardTest, AFailingTickIsShownAndTheStateRestored) {
  TestApp();
  ScriptedDialogs dialogs;
  bool restored = false;
  const int id = AddGuardRestorer([&] { restored = true; });

  TTimer timer;
  timer.OnTimer = [&] {
    timer.SetInterval(0);
    const WaitCursor hourglass;
    throw std::runtime_error("File not found");
  };
  timer.SetInterval(5);
  RunLoopFor(50);

  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].Kind, TDialogKind::Error);
  EXPECT_EQ(dialogs.requests[0].Text, "File not found");
  EXPECT_TRUE(restored);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  RemoveGuardRestorer(id);

  // A memory failure gets the program's own text; success shows nothing.
  EXPECT_FALSE(GuardedCall([] { throw std::bad_alloc(); }));
  EXPECT_EQ(dialogs.requests.back().Text, NotEnoughMemoryMessage);
  EXPECT_TRUE(GuardedCall([] {}));
  EXPECT_EQ(dialogs.requests.size(), 2u);
}

// Each kind of box shows its platform icon: the information icon on a plain
// message, the warning, error and question icons, and the warning icon on a question that
// may lose something.
TEST(DialogsTest, ARealBoxShowsTheIconOfItsKind) {
  TestApp();
  const struct {
    std::function<void()> show;
    QMessageBox::Icon icon;
    int buttons;
  } cases[] = {
      {[] { Dialogs::ShowMessage("m"); }, QMessageBox::Information, 1},
      {[] { Dialogs::ShowWarning("w"); }, QMessageBox::Warning, 1},
      {[] { Dialogs::ShowError("e"); }, QMessageBox::Critical, 1},
      {[] { Dialogs::AskOkCancel("q"); }, QMessageBox::Question, 2},
      {[] { Dialogs::AskOkCancelWarning("o"); }, QMessageBox::Warning, 2},
  };
  for (const auto& c : cases) {
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    int buttons = 0;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible() || seen) continue;
        seen = true;
        shown = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
      }
    });
    poll.start(10);
    c.show();
    poll.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(shown, c.icon);
    EXPECT_EQ(buttons, c.buttons);
  }
}

// Every box shows over the stay-on-top windows (the batch window sits over
// the middle of the screen): they are normal while it shows, on top after.
TEST(DialogsTest, EveryBoxShowsOverStayOnTopWindows) {
  TestApp();
  QWidget tool;
  tool.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  tool.show();
  ScriptedDialogs boxes;
  bool onTopDuring = true;
  boxes.during = [&] { onTopDuring = tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
  for (const auto& show : std::initializer_list<std::function<void()>>{
           [] { Dialogs::ShowMessage("m"); }, [] { Dialogs::ShowWarning("w"); },
           [] { Dialogs::ShowError("e"); }, [] { Dialogs::AskOkCancel("q"); }}) {
    onTopDuring = true;
    show();
    EXPECT_FALSE(onTopDuring);
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tool.isVisible());
  }
  EXPECT_EQ(boxes.requests.size(), 4u);
}

TEST(PumpTest, ThrottledPumpSkipsCallsWithinTheInterval) {
  TestApp();
  int delivered = 0;
  QObject receiver;
  Pump::SetInterval(10000);
  Pump::PumpEventsNow();
  QMetaObject::invokeMethod(&receiver, [&] { ++delivered; }, Qt::QueuedConnection);
  Pump::PumpEvents();
  EXPECT_EQ(delivered, 0);
  Pump::SetInterval(0);
  Pump::PumpEvents();
  EXPECT_EQ(delivered, 1);
  Pump::SetInterval(20);
}

}  // namespace

TEST(MessageQuoting, ShortReadableOneLineQuotes) {
  const struct {
    std::string text;
    size_t max;
    const char* quoted;
  } cases[] = {
      {"abc", 40, "\"abc\""},
      {"", 40, "\"\""},
      {std::string(40, 'x'), 40, "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
      {std::string(41, 'x'), 40, "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"a\nb\rc\td", 40, "\"a\\nb\\rc\\td\""},
      {std::string("\x01\x7f", 2), 40, "\"\\x01\\x7F\""},
      {std::string("a\0b", 3), 40, "\"a\\x00b\""},
      // Whole characters: five two-byte letters cut at four stay whole.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, "\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9...\""},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 1, "\"\xE6\x97\xA5...\""},
      // Bytes that are not UTF-8: a lone continuation, a cut sequence, an overlong form.
      {"\x80z", 40, "\"\\x80z\""},
      {"\xE6\x97", 40, "\"\\xE6\\x97\""},
      {"\xC0\xAF", 40, "\"\\xC0\\xAF\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedForMessage(c.text, c.max), c.quoted) << c.text;
}

TEST(MessageQuoting, PictureMessagesNameTheFile) {
  EXPECT_EQ(NamedPictureMessage("Bad JPEG picture: Premature end", "cut.jpg"),
            "Bad JPEG picture \"cut.jpg\": Premature end");
  EXPECT_EQ(NamedPictureMessage("Unknown picture format", "a.png"), "Unknown picture format: \"a.png\"");
  EXPECT_EQ(NamedPictureMessage("The BMP picture is damaged: its header is cut short", "b.bmp"),
            "The BMP picture \"b.bmp\" is damaged: its header is cut short");
  EXPECT_EQ(NamedPictureMessage("Not enough memory", "c.png"), "Not enough memory (\"c.png\")");
  // A name with a line end stays on one line.
  EXPECT_EQ(NamedPictureMessage("Bad PNG picture: x", "a\nb.png"), "Bad PNG picture \"a\\nb.png\": x");
}
