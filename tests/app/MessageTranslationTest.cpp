// Key events as the exit rules see them: a held key repeats its press, never its release.
#include "app/MessageTranslation.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWindow>

#include "common/QtTestApp.h"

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
