// The watcher's decisions, with a scripted idle source and a recorded saver.
#include "idle/IdleWatcher.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "idle/IdleSource.h"
#include "idle/SaverRunner.h"

namespace idle {
namespace {

// Idle source driven by the test. watched_ms holds the timeout the watcher last asked to watch, or
// 0 after Unwatch. GoIdle and GoActive emit the source's signals so the watcher reacts before the
// next line checks it.
class ScriptedSource : public IdleSource {
 public:
  QString Name() const override { return "scripted"; }
  void Watch(int timeout_ms) override { watched_ms = timeout_ms; }
  void Unwatch() override { watched_ms = 0; }
  void GoIdle() { emit Idle(); }
  void GoActive() { emit Active(); }
  int watched_ms = 0;
};

// started records every attempt, refused ones included, because the name is appended before refuse
// is checked. Stop counts its calls and then ends the saver through the same path as a saver that
// quits on its own, so Ended is emitted either way.
class RecordedSaver : public SaverRunner {
 public:
  base::Status Start(const QString& saver) override {
    started << saver;
    if (refuse) return base::Status::Error("refused");
    running = true;
    return base::Status::Ok();
  }
  void Stop() override {
    ++stops;
    EndByItself(0);  // an orderly end
  }
  bool Running() const override { return running; }
  void EndByItself(int code) {
    running = false;
    emit Ended(code);
  }
  QStringList started;
  int stops = 0;
  bool running = false;
  bool refuse = false;
};

class IdleWatcherTest : public ::testing::Test {
 protected:
  // watcher is declared after source, saver and log, so they are built before it gets their
  // addresses and are destroyed after it. The lambda collects each line the watcher reports into
  // log.
  IdleWatcherTest() : watcher(&source, &saver, [this](const QString& line) { log << line; }) {}
  ScriptedSource source;
  RecordedSaver saver;
  QStringList log;
  IdleWatcher watcher;
};

TEST_F(IdleWatcherTest, IdleStartsTheSaverAndInputEndsIt) {
  watcher.Configure({"/s/Show.scr", 120, true});
  // Configure passes the idle time to Watch in milliseconds: 120 s becomes 120000.
  EXPECT_EQ(source.watched_ms, 120000);
  source.GoIdle();
  EXPECT_EQ(saver.started, QStringList{"/s/Show.scr"});
  source.GoIdle();  // a repeated report must not start a second saver
  EXPECT_EQ(saver.started.size(), 1);
  source.GoActive();
  EXPECT_EQ(saver.stops, 1);
  EXPECT_FALSE(saver.running);
  source.GoIdle();
  EXPECT_EQ(saver.started.size(), 2);
}

TEST_F(IdleWatcherTest, SaverEndingByItselfWaitsForTheNextQuietPeriod) {
  watcher.Configure({"/s/Show.scr", 60, true});
  source.GoIdle();
  // Ended reaches the watcher while input is still idle, so the watcher must drop the saver as no
  // longer running.
  saver.EndByItself(0);
  source.GoActive();  // nothing left to end
  EXPECT_EQ(saver.stops, 0);
  source.GoIdle();
  EXPECT_EQ(saver.started.size(), 2);
}

TEST_F(IdleWatcherTest, TurnedOffNeitherWatchesNorStarts) {
  watcher.Configure({"/s/Show.scr", 60, true});
  source.GoIdle();
  watcher.Configure({"/s/Show.scr", 60, false});
  EXPECT_EQ(saver.stops, 1);  // turning it off ends the running saver
  // Turning the watcher off must also call Unwatch, which resets watched_ms to 0.
  EXPECT_EQ(source.watched_ms, 0);
  source.GoIdle();
  EXPECT_EQ(saver.started.size(), 1);
  watcher.Configure({"/s/Show.scr", 30, true});
  EXPECT_EQ(source.watched_ms, 30000);
}

TEST_F(IdleWatcherTest, AnotherSaverChosenEndsTheRunningOne) {
  watcher.Configure({"/s/Old.scr", 60, true});
  source.GoIdle();
  watcher.Configure({"/s/Old.scr", 90, true});  // only the time changed: keep it on screen
  EXPECT_EQ(saver.stops, 0);
  // A different saver path stops the running one; the new one starts only at the next idle report.
  watcher.Configure({"/s/New.scr", 90, true});
  EXPECT_EQ(saver.stops, 1);
  source.GoActive();
  source.GoIdle();
  EXPECT_EQ(saver.started.last(), "/s/New.scr");
}

TEST_F(IdleWatcherTest, SaverThatCannotStartIsReportedAndTriedAtTheNextIdle) {
  watcher.Configure({"/s/Gone.scr", 60, true});
  saver.refuse = true;
  source.GoIdle();
  // The refusal must be logged exactly once, and the watcher must not stay stuck: the next active
  // and idle pair starts the saver.
  EXPECT_TRUE(log.filter("cannot start the saver: refused").size() == 1)
      << log.join("\n").toStdString();
  saver.refuse = false;
  source.GoActive();
  source.GoIdle();
  EXPECT_TRUE(saver.running);
}

}  // namespace
}  // namespace idle
