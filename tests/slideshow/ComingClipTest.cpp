// The next slide's clip opened ahead: taken by its own slide only, and never leaving a
// player or a file behind, whatever comes in between (stand-in players; the real one is
// the window's test).
#include "slideshow/ComingClip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>

#include "package/TempFiles.h"
#include "platform/TempFolder.h"
#include "sound/FakeMediaControl.h"
#include "support/Application.h"

namespace slideshow {
namespace {

// A stand-in player that leaves its log in a journal shared by all players when it goes.
class JournalPlayer : public soundtest::FakeMediaControl {
 public:
  explicit JournalPlayer(std::vector<std::string>* journal) : journal_(journal) {}
  ~JournalPlayer() override {
    journal_->insert(journal_->end(), log.begin(), log.end());
    journal_->push_back("gone");
  }

 private:
  std::vector<std::string>* journal_;
};

class ComingClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApplication();
    ASSERT_TRUE(dir_.isValid());
    panel_ = std::make_unique<QWidget>();
    const char* old = getenv("XDG_RUNTIME_DIR");
    if (old) old_runtime_ = old;
    setenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit().constData(), 1);
  }
  void TearDown() override {
    if (old_runtime_) {
      setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  ComingClip::Environment Env() {
    ComingClip::Environment env;
    env.panel = panel_.get();
    env.screen = QSize(1024, 768);
    env.extract = [this](int index, const std::string& file) {
      extracted_.push_back(index);
      if (!extract_ok_) {
        QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);  // a partial file
        return base::Status::Error("damaged");
      }
      if (!extract_writes_) return base::Status::Ok();  // the player then finds no file to open
      QFile f(QString::fromStdString(file));
      return f.open(QIODevice::WriteOnly) && f.write("clip") == 4 ? base::Status::Ok()
                                                                  : base::Status::Error("write");
    };
    env.make_player = [this] {
      auto player = std::make_unique<JournalPlayer>(&journal_);
      player->declared_size = declared_;
      last_player_ = player.get();
      return player;
    };
    return env;
  }

  QStringList TempFiles() const {
    return QDir(QString::fromStdString(platform::GetTempFolder())).entryList(QDir::Files);
  }

  QTemporaryDir dir_;
  std::optional<std::string> old_runtime_;
  std::unique_ptr<QWidget> panel_;
  std::vector<int> extracted_;
  std::vector<std::string> journal_;  // the logs of the players that have gone
  JournalPlayer* last_player_ = nullptr;
  bool extract_ok_ = true;
  bool extract_writes_ = true;
  QSize declared_{640, 480};
};

// Item 1's clip is prepared; then something happens, and item `taken` comes.
TEST_F(ComingClipTest, OnlyItsOwnSlideInAnUnchangedOrderTakesIt) {
  struct Case {
    const char* name;
    std::function<void(ComingClip&)> between;
    int taken;
    bool used;
  };
  const Case cases[] = {
      {"the order stays", [](ComingClip&) {}, 1, true},
      {"prepared again for the same item", [](ComingClip& c) { c.Prepare(1, ".mp4"); }, 1, true},
      {"Next or Back", [](ComingClip& c) { c.Drop(); }, 1, false},
      {"another item comes", [](ComingClip&) {}, 2, false},
      {"another clip prepared since", [](ComingClip& c) { c.Prepare(3, ".mp4"); }, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extracted_.clear();
    journal_.clear();
    {
      ComingClip coming(Env());
      coming.Prepare(1, ".mp4");
      ASSERT_EQ(coming.PreparedItem(), 1);
      JournalPlayer* prepared = last_player_;
      EXPECT_EQ(prepared->display, panel_.get()) << "the display is set before the clip opens";
      ASSERT_EQ(prepared->log.size(), 2u);
      EXPECT_EQ(prepared->log[0].rfind("probe ", 0), 0u);
      EXPECT_EQ(prepared->log[1].rfind("open ", 0), 0u);
      EXPECT_TRUE(prepared->played.empty());
      const std::string file = prepared->FileName().toStdString();
      c.between(coming);

      std::optional<PreparedClip> taken = coming.Take(c.taken);
      EXPECT_EQ(taken.has_value(), c.used);
      EXPECT_EQ(coming.PreparedItem(), -1) << "a clip is taken once";
      if (c.used) {
        EXPECT_EQ(taken->player.get(), prepared);
        EXPECT_EQ(taken->file, file);
        EXPECT_EQ(taken->declared, QSize(640, 480));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
        EXPECT_EQ(extracted_, std::vector<int>{1}) << "extracted once";
        EXPECT_TRUE(journal_.empty()) << "no player has gone";
        package::DeleteTempFile(file);  // the slide's to delete once its clip has played
      } else {
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        ASSERT_GE(journal_.size(), 2u);
        EXPECT_EQ(journal_[journal_.size() - 2], "release");
      }
    }
    EXPECT_EQ(TempFiles(), QStringList()) << "nothing left but the clip taken";
  }
}

// The clip playing keeps its file while the next one is prepared, even when both are the
// same item.
TEST_F(ComingClipTest, EachPreparedClipHasAFileOfItsOwn) {
  ComingClip coming(Env());
  coming.Prepare(1, ".mp4");
  std::optional<PreparedClip> playing = coming.Take(1);
  ASSERT_TRUE(playing);
  coming.Prepare(1, ".mp4");
  std::optional<PreparedClip> next = coming.Take(1);
  ASSERT_TRUE(next);
  EXPECT_NE(next->file, playing->file);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(playing->file)));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(next->file)));
}

// A run that ends with a clip prepared: its player is released and gone, its file deleted.
TEST_F(ComingClipTest, TheEndOfTheRunLeavesNothingBehind) {
  for (bool drop_first : {false, true}) {
    SCOPED_TRACE(drop_first ? "dropped, then gone" : "gone");
    journal_.clear();
    {
      ComingClip coming(Env());
      coming.Prepare(2, ".avi");
      ASSERT_EQ(TempFiles().size(), 1);
      if (drop_first) coming.Drop();
    }
    EXPECT_EQ(TempFiles(), QStringList());
    ASSERT_GE(journal_.size(), 2u);
    EXPECT_EQ(journal_[journal_.size() - 2], "release");
    EXPECT_EQ(journal_.back(), "gone");
  }
}

// Whatever keeps a clip from being prepared leaves nothing, and its slide opens the clip
// itself (and reports what is wrong with it).
TEST_F(ComingClipTest, AClipThatCannotBePreparedLeavesItToItsSlide) {
  struct Case {
    const char* name;
    bool extract_ok;
    bool extract_writes;
    QSize declared;
    bool opened;
  };
  const Case cases[] = {
      {"extraction fails", false, true, QSize(640, 480), false},
      {"giant frames", true, true, QSize(30000, 30000), false},
      {"the player cannot open it", true, false, QSize(640, 480), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    extract_ok_ = c.extract_ok;
    extract_writes_ = c.extract_writes;
    declared_ = c.declared;
    journal_.clear();
    ComingClip coming(Env());
    coming.Prepare(1, ".mp4");
    EXPECT_EQ(coming.PreparedItem(), -1);
    EXPECT_EQ(TempFiles(), QStringList());
    EXPECT_FALSE(coming.Take(1).has_value());
    const bool opened = std::any_of(journal_.begin(), journal_.end(),
                                    [](const std::string& e) { return e.rfind("open", 0) == 0; });
    EXPECT_EQ(opened, c.opened) << "a giant clip is never opened";
  }
}

}  // namespace
}  // namespace slideshow
