/*
 * Tests the playlist editor by clicking its buttons while a fake player records what is played,
 * and while lambdas stand in for the file chooser and the message box, recording each folder,
 * filter and message. EditAndClose opens the editor as a modal window: a zero-delay timer runs the
 * test's checks inside it and then clicks Close, and EditCustomPlaylist reads the stored list
 * before the window shows and writes it back afterwards. StoreItems and StoredItemNumbers read and
 * write the stored item values directly, so a test can set up a list with gaps and check exactly
 * which values a save leaves behind. The last test swaps in the real MediaPlayer and needs the
 * shared sound server.
 */
#include "sound/TPlaylistWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "package/UserPlaylist.h"
#include "platform/Registry.h"
#include "sound/FakeMediaControl.h"
#include "sound/MediaPlayer.h"
#include "support/EnvGuard.h"
#include "support/Ok.h"
#include "support/PulseAudioServer.h"
#include "support/TestMedia.h"
#include "support/Wait.h"

namespace sound {
namespace {

// Serves both as the name of the playlist's registry key and as the caption every message box is
// expected to carry.
constexpr char kTitle[] = "Editor Test Saver";

struct Message {
  QString caption;
  QString text;
};

class TPlaylistWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Points the configuration home into this test's folder, so each test starts with no stored
    // list, as the first test checks.
    env_.Set("XDG_CONFIG_HOME", dir_.filePath("config").toStdString());
    // An empty next_files_ acts as a cancelled dialog.
    editor_.SetChooseFiles([this](QWidget*, const QString& folder, const QString& filter) {
      folders_.push_back(folder);
      filters_.push_back(filter);
      return next_files_;
    });
    editor_.SetMessage([this](const QString& caption, const QString& text, QWidget*) {
      messages_.push_back({caption, text});
    });
  }

  // Writes one byte so the file exists, and returns its full path.
  QString File(const QString& name) {
    const QString path = dir_.filePath(name);
    std::ofstream(path.toStdString()) << "x";
    return path;
  }

  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < editor_.lbMelodies->count(); ++i)
      rows << editor_.lbMelodies->item(i)->text();
    return rows;
  }

  // The enabled state of Remove, Remove All, up, down, play and stop.
  std::vector<bool> SixEnabled() const {
    // The order matches the comment above and the steps the tests expect, so a vector of six
    // booleans can be compared in one go.
    return {editor_.btnMelodyDelete->isEnabled(), editor_.btnMelodyDelAll->isEnabled(),
            editor_.btnMelodyUp->isEnabled(),     editor_.btnMelodyDown->isEnabled(),
            editor_.btnPlay->isEnabled(),         editor_.btnStop->isEnabled()};
  }

  // Opens the editor as the configuration box does; `while_open` runs inside the modal
  // window, which is then closed with its Close button.
  base::Status EditAndClose(const std::function<void()>& while_open) {
    // The callback fires only once an event loop runs, which is the modal loop EditCustomPlaylist
    // starts, so the checks see the window open; clicking Close ends that loop and lets the call
    // return.
    QTimer::singleShot(0, &editor_, [this, while_open] {
      if (while_open) while_open();
      editor_.btnClose->click();
    });
    return EditCustomPlaylist(editor_, platform::UserRegistry(), kTitle);
  }

  // Writes "item<n>" values with the numbers given, so gaps in the numbering can be set up.
  void StoreItems(const std::vector<std::pair<int, std::string>>& items) {
    platform::RegistryKey key;
    ASSERT_TRUE(
        key.Open(platform::RegistryHive::kCurrentUser, package::PlaylistKeyPath(kTitle), true)
            .ok());
    for (const auto& [n, text] : items)
      ASSERT_TRUE(key.WriteString("item" + std::to_string(n), text).ok());
  }

  std::vector<int> StoredItemNumbers() {
    platform::RegistryKey key;
    EXPECT_TRUE(
        key.Open(platform::RegistryHive::kCurrentUser, package::PlaylistKeyPath(kTitle), false)
            .ok());
    std::vector<int> numbers;
    // Only item0 to item9 are looked at, which covers every list these tests store.
    for (int n = 0; n < 10; ++n)
      if (key.ValueExists("item" + std::to_string(n))) numbers.push_back(n);
    return numbers;
  }

  QTemporaryDir dir_;
  testsupport::EnvGuard env_;
  soundtest::FakeMediaControl player_;
  // Takes player_, which is constructed first because it is declared earlier.
  TPlaylistWindow editor_{player_, kTitle};
  // What the next file-chooser call returns.
  QStringList next_files_;
  QStringList folders_;
  QStringList filters_;
  std::vector<Message> messages_;
};

// With nothing stored, the list is empty and only Add and Close can be used; nothing gets written
// back on close.
TEST_F(TPlaylistWindowTest, EmptyStoredListLeavesOnlyAddAndClose) {
  ASSERT_TRUE(testsupport::Ok(EditAndClose([this] {
    EXPECT_TRUE(editor_.isModal());
    EXPECT_TRUE(editor_.isVisible());
    EXPECT_EQ(editor_.lbMelodies->count(), 0);
    EXPECT_EQ(SixEnabled(), std::vector<bool>(6, false));
    EXPECT_TRUE(editor_.btnMelodyAdd->isEnabled());
    EXPECT_TRUE(editor_.btnClose->isEnabled());
  })));
  EXPECT_TRUE(StoredItemNumbers().empty());
  EXPECT_EQ(editor_.btnMelodyAdd->text(), "Add") << "the caption's key has no dots";
  EXPECT_EQ(editor_.windowTitle(), "My Playlist");
}

TEST_F(TPlaylistWindowTest, AddingSeveralFilesAppendsThemAndEnablesEverything) {
  const QString a = File("a.wav"), b = File("b.mid"), c = File("c.mp3");
  next_files_ = {a, b, c};
  editor_.btnMelodyAdd->click();
  EXPECT_EQ(Rows(), (QStringList{a, b, c}));
  // Three files chosen at once are appended in order, and the first row is selected.
  EXPECT_EQ(editor_.lbMelodies->currentRow(), 0);
  EXPECT_EQ(SixEnabled(), std::vector<bool>(6, true));
  // Everything the player can play comes first, then the list the editor has always offered.
  const QStringList entries = filters_.front().split(";;");
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_TRUE(entries.front().startsWith("All supported sounds ("))
      << entries.front().toStdString();
  for (const char* pattern :
       {"*.wav", "*.mid", "*.mp3", "*wma", "*.ogg", "*.oga", "*.flac", "*.opus", "*.m4a"}) {
    EXPECT_TRUE(entries.front().contains(pattern)) << pattern;
  }
  EXPECT_EQ(entries.mid(1),
            (QStringList{"Audio Files (*.wav *.mid *.mp3 *wma)", "MIDI Files (*.mid)",
                         "MP3 Files (*.mp3)", "Wave Files (*.wav)", "Windows Media Audio (*wma)"}));

  // Again, with the same file: it is listed twice, after the others, and the dialog now
  // starts in the folder of the first file chosen before.
  editor_.lbMelodies->setCurrentRow(2);
  next_files_ = {a};
  editor_.btnMelodyAdd->click();
  EXPECT_EQ(Rows(), (QStringList{a, b, c, a}));
  EXPECT_EQ(editor_.lbMelodies->currentRow(), 2) << "the selection stays";
  ASSERT_EQ(folders_.size(), 2);
  // The second dialog opens in the folder of the earlier first pick, which is this test's folder.
  EXPECT_EQ(folders_[1], dir_.path());

  // A cancelled dialog adds nothing.
  next_files_.clear();
  editor_.btnMelodyAdd->click();
  EXPECT_EQ(Rows().size(), 4);
}

TEST_F(TPlaylistWindowTest, RemovingRowsMovesTheSelection) {
  const QString a = File("a.wav"), b = File("b.wav"), c = File("c.wav");
  editor_.SetItems({a.toStdString(), b.toStdString(), c.toStdString()});
  editor_.UpdateButtons();
  // Deleting the last row of [a,b,c] leaves [a,b] with row 1 selected; deleting row 0 then leaves
  // [b], with b at row 0 selected.
  editor_.lbMelodies->setCurrentRow(2);
  editor_.btnMelodyDelete->click();
  EXPECT_EQ(Rows(), (QStringList{a, b}));
  EXPECT_EQ(editor_.lbMelodies->currentRow(), 1) << "the new last row";
  editor_.lbMelodies->setCurrentRow(0);
  editor_.btnMelodyDelete->click();
  EXPECT_EQ(Rows(), QStringList{b});
  EXPECT_EQ(editor_.lbMelodies->currentRow(), 0) << "the row that took its place";
  EXPECT_EQ(SixEnabled(), std::vector<bool>(6, true));
  // Removing the only row turns all six buttons off again.
  editor_.btnMelodyDelete->click();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(SixEnabled(), std::vector<bool>(6, false));

  editor_.SetItems({a.toStdString(), b.toStdString()});
  editor_.UpdateButtons();
  // Remove All clears a two-row list in one click.
  editor_.btnMelodyDelAll->click();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(SixEnabled(), std::vector<bool>(6, false));
}

TEST_F(TPlaylistWindowTest, UpAndDownMoveTheSelectedRowWithinTheList) {
  editor_.SetItems({"a", "b", "c"});
  editor_.UpdateButtons();
  struct Step {
    QPushButton* button;
    QStringList rows;
    int selected;
  };
  // Up on the first row and Down on the last row change neither the rows nor the selection.
  const Step steps[] = {
      {editor_.btnMelodyUp, {"a", "b", "c"}, 0},    // first row: nothing
      {editor_.btnMelodyDown, {"b", "a", "c"}, 1},  //
      {editor_.btnMelodyDown, {"b", "c", "a"}, 2},  //
      {editor_.btnMelodyDown, {"b", "c", "a"}, 2},  // last row: nothing
      {editor_.btnMelodyUp, {"b", "a", "c"}, 1},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].button->click();
    EXPECT_EQ(Rows(), steps[i].rows) << "step " << i;
    EXPECT_EQ(editor_.lbMelodies->currentRow(), steps[i].selected) << "step " << i;
  }
}

TEST_F(TPlaylistWindowTest, PlayAndStopTheSelectedFile) {
  const QString a = File("a.wav");
  const QString gone = dir_.filePath("gone.wav");
  editor_.SetItems({gone.toStdString(), a.toStdString()});
  editor_.UpdateButtons();
  // The current row is 0, the missing file: a message is shown with the saver's title, nothing
  // plays, and the row stays in the list.
  editor_.btnPlay->click();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Specified file does not exist.");
  EXPECT_EQ(messages_[0].caption, kTitle);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_EQ(Rows().size(), 2) << "the list is unchanged";

  editor_.lbMelodies->setCurrentRow(1);
  editor_.btnPlay->click();
  EXPECT_EQ(player_.played, std::vector<std::string>{a.toStdString()});
  EXPECT_TRUE(player_.Playing());
  editor_.btnStop->click();
  EXPECT_FALSE(player_.Playing());
}

// item0, item1, item3: the list ends at the gap. Saving two over five deletes only item2,
// and the two are what the next opening shows.
TEST_F(TPlaylistWindowTest, StoredListIsReadBeforeAndWrittenAfter) {
  // The read stops at the missing item2, so only a and b show.
  StoreItems({{0, "/m/a.wav"}, {1, "/m/b.wav"}, {3, "/m/d.wav"}});
  ASSERT_TRUE(testsupport::Ok(EditAndClose([this] {
    EXPECT_EQ(Rows(), (QStringList{"/m/a.wav", "/m/b.wav"}));
  })));

  // Filling item2 to item4 makes five rows. Deleting at row 2 three times removes c, then d (now
  // at row 2), then e (row 2 is the last row by then), which leaves a and b.
  StoreItems({{2, "/m/c.wav"}, {3, "/m/d.wav"}, {4, "/m/e.wav"}});
  ASSERT_TRUE(testsupport::Ok(EditAndClose([this] {
    ASSERT_EQ(Rows().size(), 5);
    editor_.lbMelodies->setCurrentRow(2);
    for (int i = 0; i < 3; ++i) editor_.btnMelodyDelete->click();
  })));
  // Writing two rows over five replaces item0 and item1 and deletes only item2, so item3 and item4
  // remain. The gap at item2 is what keeps them out of the next load.
  EXPECT_EQ(StoredItemNumbers(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(package::LoadCustomPlaylist(platform::UserRegistry(), kTitle),
            (std::vector<std::string>{"/m/a.wav", "/m/b.wav"}));
  ASSERT_TRUE(testsupport::Ok(EditAndClose([this] {
    EXPECT_EQ(Rows(), (QStringList{"/m/a.wav", "/m/b.wav"}));
  })));
}

// The editor opens in the middle of the screen, wherever the window that opened it is, and
// that window has the keyboard again once it closes, so that its Esc and Enter work at once.
TEST_F(TPlaylistWindowTest, OpensCentredAndGivesTheKeyboardBack) {
  QWidget owner;
  owner.setGeometry(0, 0, 300, 200);
  // The owner must already be the active window, so that getting it back after the editor closes
  // means something.
  owner.show();
  owner.activateWindow();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == &owner; }, 5000));
  TPlaylistWindow editor(player_, kTitle, &owner);
  editor.SetChooseFiles([](QWidget*, const QString&, const QString&) { return QStringList(); });
  QTimer::singleShot(0, &editor, [&] {
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return QApplication::activeWindow() == &editor; }, 5000));
    // Within a few pixels: a window frame may take some.
    const QRect screen = editor.screen()->geometry();
    // The gap between the two centres, in Manhattan distance, may be at most 8 pixels to allow for
    // a window frame.
    EXPECT_LE((editor.geometry().center() - screen.center()).manhattanLength(), 8);
    editor.btnClose->click();
  });
  ASSERT_TRUE(testsupport::Ok(EditCustomPlaylist(editor, platform::UserRegistry(), kTitle)));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == &owner; }, 5000));
}

// Through the real player: a file that exists but is no sound shows the player's error,
// and the editor goes on working.
TEST(TPlaylistWindowRealPlayerTest, UnplayableFileShowsThePlayersError) {
  // The real player needs the shared sound server; without it the test fails here with the
  // server's error.
  ASSERT_TRUE(testsupport::SharedPulseAudio().running)
      << testsupport::SharedPulseAudio().error.toStdString();
  QTemporaryDir dir;
  const QString junk = dir.filePath("junk.wav");
  const QString tone = dir.filePath("tone.wav");
  // 2048 bytes that are not sound, so the player itself reports the error rather than the editor's
  // missing-file check.
  ASSERT_TRUE(testsupport::WriteFile(junk, QByteArray(2048, '\x7f')));
  ASSERT_TRUE(testsupport::WriteFile(tone, testsupport::WavBytes(0.5)));
  MediaPlayer player;
  TPlaylistWindow editor(player, kTitle);
  std::vector<QString> texts;
  editor.SetMessage([&](const QString&, const QString& text, QWidget*) { texts.push_back(text); });
  editor.SetItems({junk.toStdString(), tone.toStdString()});
  editor.UpdateButtons();
  editor.btnPlay->click();
  // The real player's failure arrives through its event loop after Play returns, so the test waits
  // for it.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !texts.empty(); }, 10000));
  EXPECT_FALSE(texts[0].isEmpty());

  // The next file plays and is heard.
  QString error;
  testsupport::MonitorRecording rec(dir.filePath("monitor.raw"));
  ASSERT_TRUE(rec.Start(&error)) << error.toStdString();
  editor.lbMelodies->setCurrentRow(1);
  editor.btnPlay->click();
  EXPECT_TRUE(rec.WaitUntilHeard(1000, 10000));
  editor.btnStop->click();
  EXPECT_GT(testsupport::Peak(rec.Stop()), 1000);
  // Still only one message, so the tone played without an error.
  EXPECT_EQ(texts.size(), 1u);
}

}  // namespace
}  // namespace sound
