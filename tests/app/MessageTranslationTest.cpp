// Input as the exit rules see it: a held key repeats its press, never its release.
#include "app/MessageTranslation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "support/Application.h"
#include "support/Wait.h"

namespace app {
namespace {

TEST(TranslateEvent, HeldKeysRepeatThePressOnly) {
  testsupport::EnsureQtApplication();
  QWindow window;
  const struct {
    QEvent::Type type;
    bool auto_repeat;
    std::optional<uint32_t> message;
    bool repeat;
  } cases[] = {
      {QEvent::KeyPress, false, kWmKeyDown, false},
      {QEvent::KeyPress, true, kWmKeyDown, true},
      {QEvent::KeyRelease, false, kWmKeyUp, false},
      {QEvent::KeyRelease, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    QKeyEvent key(c.type, Qt::Key_F2, Qt::NoModifier, QString(), c.auto_repeat);
    const std::optional<QueuedMessage> msg = TranslateEvent(&window, &key);
    ASSERT_EQ(msg.has_value(), c.message.has_value()) << c.type << c.auto_repeat;
    if (!msg) continue;
    EXPECT_EQ(msg->message, *c.message);
    EXPECT_EQ(msg->wparam, kVkF2);
    EXPECT_EQ(msg->repeat, c.repeat);
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// One key event as X11 delivers it: the key's code and the server's time stamp.
struct KeyStep {
  QEvent::Type type;
  quint64 time;
  bool qt_marks_repeat = false;
  int key = Qt::Key_F2;
};

struct Delivered {
  uint32_t message;
  uint32_t wparam;
  bool repeat;
  bool operator==(const Delivered&) const = default;
};

void PrintTo(const Delivered& d, std::ostream* os) {
  *os << std::hex << "{0x" << d.message << ", 0x" << d.wparam << (d.repeat ? ", repeat}" : "}");
}

class MessageTranslationTest : public ::testing::Test {
 protected:
  // Made here, after the application: a window needs one.
  void SetUp() override {
    testsupport::EnsureQtApplication();
    window_ = std::make_unique<QWindow>();
    translation_.emplace([this](const QueuedMessage& m) {
      got_.push_back({m.message, m.wparam, m.repeat});
    });
  }

  void Feed(const std::vector<KeyStep>& steps) {
    for (const KeyStep& s : steps) {
      const quint32 scan_code = s.key == Qt::Key_F2 ? 68 : 9;  // X11's key codes of F2, Esc
      QKeyEvent key(s.type, s.key, Qt::NoModifier, scan_code, 0, 0, QString(), s.qt_marks_repeat);
      key.setTimestamp(s.time);
      translation_->Translate(window_.get(), &key);
    }
  }

  std::unique_ptr<QWindow> window_;
  std::vector<Delivered> got_;
  std::optional<MessageTranslation> translation_;
};

constexpr auto kDown = QEvent::KeyPress;
constexpr auto kUp = QEvent::KeyRelease;

// A held key comes as press, then release and press pairs with one time stamp each; Qt
// marks them as repeats only sometimes. Only the last release is the key coming up.
TEST_F(MessageTranslationTest, AHeldKeyIsOnePressWithRepeatsAndOneRealRelease) {
  const struct {
    const char* name;
    std::vector<KeyStep> steps;
  } cases[] = {
      {"pairs Qt does not mark",
       {{kDown, 100}, {kUp, 600}, {kDown, 600}, {kUp, 633}, {kDown, 633}}},
      {"pairs Qt marks", {{kDown, 100}, {kUp, 600, true}, {kDown, 600, true}}},
      {"detectable auto-repeat: presses only", {{kDown, 100}, {kDown, 600}, {kDown, 633}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    got_.clear();
    Feed(c.steps);
    translation_->Flush();
    ASSERT_FALSE(got_.empty());
    EXPECT_EQ(got_.front(), (Delivered{kWmKeyDown, kVkF2, false}));
    for (size_t i = 1; i < got_.size(); ++i) {
      EXPECT_EQ(got_[i], (Delivered{kWmKeyDown, kVkF2, true})) << i;
    }
    // Let go: the release counts once nothing follows it.
    got_.clear();
    Feed({{kUp, 2000}});
    EXPECT_TRUE(got_.empty());
    testsupport::WaitUntil([&] { return !got_.empty(); }, 5000);
    EXPECT_EQ(got_, (std::vector<Delivered>{{kWmKeyUp, kVkF2, false}}));
  }
}

// A release followed by anything but its own repeat is a real one, delivered first.
TEST_F(MessageTranslationTest, AReleaseFollowedByAnythingElseCountsAtOnce) {
  Feed({{kDown, 100}, {kUp, 200}, {kDown, 250}});  // tapped twice
  EXPECT_EQ(got_,
            (std::vector<Delivered>{
                {kWmKeyDown, kVkF2, false}, {kWmKeyUp, kVkF2, false}, {kWmKeyDown, kVkF2, false}}));
  got_.clear();
  Feed({{kUp, 300}, {kDown, 300, false, Qt::Key_Escape}});  // another key at the same moment
  EXPECT_EQ(got_,
            (std::vector<Delivered>{{kWmKeyUp, kVkF2, false}, {kWmKeyDown, kVkEscape, false}}));
  got_.clear();
  Feed({{kUp, 400, false, Qt::Key_Escape}});
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(50, 60), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  translation_->Translate(window_.get(), &move);
  ASSERT_EQ(got_.size(), 2u);
  EXPECT_EQ(got_[0], (Delivered{kWmKeyUp, kVkEscape, false}));
  EXPECT_EQ(got_[1].message, kWmMouseMove);
}

// F2 with the wallpaper key: holding it sets the wallpaper once and never ends the saver;
// letting go ends it.
TEST_F(MessageTranslationTest, HoldingF2NeverEndsTheSaverUntilItsRelease) {
  ExitFilterState state;
  state.exit_keyboard = true;
  state.wallpaper_key = true;
  int wallpapers = 0;
  bool ended = false;
  MessageTranslation translation([&](const QueuedMessage& m) {
    const ExitDecision d = DeactivateScrSaver(m, state);
    wallpapers += d.set_wallpaper;
    ended = ended || d.exit;
  });
  std::vector<KeyStep> held = {{kDown, 1000}};
  for (quint64 t = 1500; t < 3000; t += 33) {
    held.push_back({kUp, t});
    held.push_back({kDown, t});
  }
  for (const KeyStep& s : held) {
    QKeyEvent key(s.type, s.key, Qt::NoModifier, 68, 0, 0, QString(), false);
    key.setTimestamp(s.time);
    translation.Translate(window_.get(), &key);
  }
  translation.Flush();
  EXPECT_EQ(wallpapers, 1);
  EXPECT_FALSE(ended);
  QKeyEvent release(kUp, Qt::Key_F2, Qt::NoModifier, 68, 0, 0, QString(), false);
  release.setTimestamp(3500);
  translation.Translate(window_.get(), &release);
  translation.Flush();
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace app
