/*
 * Tests DeactivateScrSaver, which takes one queued message and a mutable ExitFilterState and
 * returns an ExitDecision: whether the saver ends, plus side actions such as showing the cursor or
 * panel, setting the wallpaper, following the F1 link or stepping a presentation. Each test builds
 * a fresh state from Saver() so that settings flipped in one case cannot leak into the next. It
 * then checks the decision and, where it matters, the cursor position the call stores back into
 * the state.
 */
#include <gtest/gtest.h>

#include "app/ExitFilter.h"

namespace app {
namespace {

// Carries the new cursor position in the point and leaves wparam at 0.
QueuedMessage Move(int x, int y) { return {kWmMouseMove, 0, {x, y}}; }
// Carries the virtual key in wparam with an empty point, so it also builds button and activation
// messages when given vk 0.
QueuedMessage Key(uint32_t m, uint32_t vk) { return {m, vk, {}}; }

// Starts from the default settings with the last cursor at (100,100), the point every move
// distance below is measured from.
ExitFilterState Saver() {
  ExitFilterState s;
  s.last_cursor_pos = {100, 100};
  return s;
}

TEST(DeactivateScrSaver, MouseMovesCountFromSixPixels) {
  // Each axis has its own threshold: (105,100) and (95,105) are at most 5 pixels off on each axis
  // and stay, while (106,100) and (100,94) are 6 off on one axis and end the saver.
  const struct {
    ScreenPoint to;
    bool exit;
  } cases[] = {{{105, 100}, false},
               {{95, 105}, false},
               {{106, 100}, true},
               {{100, 94}, true},
               {{100, 100}, false}};
  for (const auto& c : cases) {
    ExitFilterState s = Saver();
    EXPECT_EQ(DeactivateScrSaver(Move(c.to.x, c.to.y), s).exit, c.exit) << c.to.x << "," << c.to.y;
    EXPECT_EQ(s.last_cursor_pos, (ScreenPoint{100, 100}));  // outside a presentation it stays
  }
}

TEST(DeactivateScrSaver, MoveWithoutMoveExitOnlyShowsTheCursor) {
  ExitFilterState s = Saver();
  s.exit_mouse_move = false;
  // With move-exit off, even a 100-pixel move only reveals the cursor; outside a presentation
  // show_panel stays false and the stored point is not updated.
  const ExitDecision d = DeactivateScrSaver(Move(200, 200), s);
  EXPECT_FALSE(d.exit);
  EXPECT_TRUE(d.show_cursor);
  EXPECT_FALSE(d.show_panel);
  EXPECT_EQ(s.last_cursor_pos, (ScreenPoint{100, 100}));
}

// Only an Esc key-down ends the saver here: its release, other keys, a system-key Esc and a click
// with button exit off are all ignored.
TEST(DeactivateScrSaver, KeyboardOffEscOnEndsOnlyOnEscPress) {
  ExitFilterState s = Saver();
  s.exit_keyboard = false;
  s.exit_mouse_button = false;
  EXPECT_TRUE(DeactivateScrSaver(Key(kWmKeyDown, kVkEscape), s).exit);
  EXPECT_FALSE(DeactivateScrSaver(Key(kWmKeyUp, kVkEscape), s).exit);
  EXPECT_FALSE(DeactivateScrSaver(Key(kWmKeyDown, 'A'), s).exit);
  EXPECT_FALSE(DeactivateScrSaver(Key(kWmSysKeyDown, kVkEscape), s).exit);
  EXPECT_FALSE(DeactivateScrSaver(Key(kWmLButtonDown, 0), s).exit);
}

TEST(DeactivateScrSaver, ButtonsActivationAndKeysByTheirSettings) {
  // Activation messages are governed by exit_mouse_button, so turning that setting off stops all
  // six of them.
  for (uint32_t m : {kWmActivate, kWmActivateApp, kWmNcActivate, kWmLButtonDown, kWmRButtonDown,
                     kWmMButtonDown}) {
    ExitFilterState s = Saver();
    EXPECT_TRUE(DeactivateScrSaver(Key(m, 0), s).exit) << m;
    s.exit_mouse_button = false;
    EXPECT_FALSE(DeactivateScrSaver(Key(m, 0), s).exit) << m;
  }
  // With the default settings, every one of the four key messages ends the saver, whatever the
  // key.
  for (uint32_t m : {kWmKeyDown, kWmKeyUp, kWmSysKeyDown, kWmSysKeyUp}) {
    ExitFilterState s = Saver();
    EXPECT_TRUE(DeactivateScrSaver(Key(m, 'Q'), s).exit) << m;
  }
}

TEST(DeactivateScrSaver, F1AndF2) {
  ExitFilterState s = Saver();
  s.f1_link_set = true;
  ExitDecision d = DeactivateScrSaver(Key(kWmKeyDown, kVkF1), s);
  EXPECT_TRUE(d.exit);
  EXPECT_TRUE(d.use_f1_link);

  // With wallpaper_key set, the first F2 press sets the wallpaper instead of ending the saver.
  s.wallpaper_key = true;
  d = DeactivateScrSaver(Key(kWmKeyDown, kVkF2), s);
  EXPECT_FALSE(d.exit);
  EXPECT_TRUE(d.set_wallpaper);
  EXPECT_TRUE(DeactivateScrSaver(Key(kWmKeyUp, kVkF2), s).exit);  // the release still ends it
  QueuedMessage held = Key(kWmKeyDown, kVkF2);
  held.repeat = true;  // a held F2 neither ends the saver nor sets the wallpaper again
  d = DeactivateScrSaver(held, s);
  EXPECT_FALSE(d.exit);
  EXPECT_FALSE(d.set_wallpaper);

  // F2 does nothing special when keys don't end the saver.
  s.exit_keyboard = false;
  // exit_esc alone leaves F2 as an ordinary key that ends nothing.
  s.exit_esc = true;
  d = DeactivateScrSaver(Key(kWmKeyDown, kVkF2), s);
  EXPECT_FALSE(d.exit);
  EXPECT_FALSE(d.set_wallpaper);
}

TEST(DeactivateScrSaver, PresentationPanelAndClicks) {
  ExitFilterState s = Saver();
  s.presentation_mode = true;
  s.exit_mouse_move = s.exit_mouse_button = s.exit_keyboard = false;
  // The panel spans x 400..592 and y 700..740: its left and top edges are inside, while x 593 is
  // already outside and counts as a click that advances.
  s.panel_left = 400;
  s.panel_top = 700;
  s.panel_right = 593;
  s.panel_bottom = 741;
  // A 20-pixel move in a presentation shows the panel and cursor and stores (120,100) as the new
  // reference point.
  ExitDecision d = DeactivateScrSaver(Move(120, 100), s);
  EXPECT_TRUE(d.show_panel);
  EXPECT_TRUE(d.show_cursor);
  EXPECT_FALSE(d.exit);
  EXPECT_EQ(s.last_cursor_pos, (ScreenPoint{120, 100}));
  EXPECT_FALSE(DeactivateScrSaver(Move(124, 100), s).show_panel);  // from the new point

  EXPECT_FALSE(DeactivateScrSaver({kWmLButtonDown, 0, {400, 700}}, s).advance);
  EXPECT_FALSE(DeactivateScrSaver({kWmLButtonDown, 0, {592, 740}}, s).advance);
  EXPECT_TRUE(DeactivateScrSaver({kWmLButtonDown, 0, {593, 740}}, s).advance);
  EXPECT_TRUE(DeactivateScrSaver({kWmLButtonDown, 0, {10, 10}}, s).advance);
  // Only the left button advances a presentation; a right click outside the panel does nothing.
  EXPECT_FALSE(DeactivateScrSaver({kWmRButtonDown, 0, {10, 10}}, s).advance);
}

TEST(DeactivateScrSaver, SuspendedIgnoresEverything) {
  ExitFilterState s = Saver();
  s.suspended = true;
  // While suspended, even Esc gives neither an exit nor a call to finish.
  const ExitDecision d = DeactivateScrSaver(Key(kWmKeyDown, kVkEscape), s);
  EXPECT_FALSE(d.exit);
  EXPECT_FALSE(d.call_finish);
}

// In a presentation (only Esc ends it) the stepping keys act on the panel on their press;
// in the saver modes the same keys end the saver and act on nothing.
TEST(DeactivateScrSaver, PresentationKeysStepAndPauseOnlyInAPresentation) {
  const struct {
    uint32_t vk;
    PresentationKey key;
  } cases[] = {{kVkRight, PresentationKey::kNext},  {kVkDown, PresentationKey::kNext},
               {kVkNext, PresentationKey::kNext},   {kVkSpace, PresentationKey::kNext},
               {kVkLeft, PresentationKey::kBack},   {kVkUp, PresentationKey::kBack},
               {kVkPrior, PresentationKey::kBack},  {kVkBack, PresentationKey::kBack},
               {kVkP, PresentationKey::kPlayPause}, {'Q', PresentationKey::kNone},
               {kVkF1, PresentationKey::kNone}};
  for (const auto& c : cases) {
    ExitFilterState presentation = Saver();
    presentation.presentation_mode = true;
    presentation.exit_mouse_move = presentation.exit_mouse_button = false;
    presentation.exit_keyboard = false;
    ExitDecision d = DeactivateScrSaver(Key(kWmKeyDown, c.vk), presentation);
    EXPECT_EQ(d.presentation_key, c.key) << c.vk;
    EXPECT_FALSE(d.exit) << c.vk;
    EXPECT_EQ(DeactivateScrSaver(Key(kWmKeyUp, c.vk), presentation).presentation_key,
              PresentationKey::kNone)
        << c.vk;

    ExitFilterState saver = Saver();
    d = DeactivateScrSaver(Key(kWmKeyDown, c.vk), saver);
    EXPECT_EQ(d.presentation_key, PresentationKey::kNone) << c.vk;
    EXPECT_TRUE(d.exit) << c.vk;
  }
  // Here the mouse settings stay at their defaults; Esc still ends the presentation even though
  // exit_keyboard is off.
  ExitFilterState presentation = Saver();
  presentation.presentation_mode = true;
  presentation.exit_keyboard = false;
  EXPECT_TRUE(DeactivateScrSaver(Key(kWmKeyDown, kVkEscape), presentation).exit);
}

}  // namespace
}  // namespace app
