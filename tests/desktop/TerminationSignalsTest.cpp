// Termination signals end every run mode in order, message boxes of start-up included; a
// second one ends the run at once. A hack shows no box at all.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "app/Messages.h"
#include "support/Files.h"
#include "support/Images.h"
#include "support/Saver.h"
#include "support/Wait.h"
#include "support/XServer.h"

namespace desktop {
namespace {

class SignalRun {
 public:
  SignalRun(const QString& saver, const QStringList& args, const QString& root)
      : trace_(root + "/trace.txt") {
    QProcessEnvironment env = testsupport::SaverEnvironment(QString(), root);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SLIDESAVER_TRACE", trace_);
    process_.setProcessEnvironment(env);
    process_.start(saver, args);
  }
  ~SignalRun() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  bool TraceHas(const char* text) const { return testsupport::ReadFile(trace_).contains(text); }
  void Send(int signal_number) { ::kill(static_cast<pid_t>(process_.processId()), signal_number); }
  QProcess& Process() { return process_; }
  QByteArray Trace() const { return testsupport::ReadFile(trace_); }

 private:
  QString trace_;
  QProcess process_;
};

TEST(TerminationSignals, EveryModeEndsInOrderWithStatusZero) {
  QTemporaryDir dir;
  package::PackageDescription d =
      testsupport::SlidesPackage({testsupport::Plain(Qt::red), testsupport::Plain(Qt::blue)}, 1, 1);
  d.trailer.EffectSpeed = 1;  // a long transition, to be caught in the middle
  const QString scr = dir.filePath("Show.scr");
  const QString exe = dir.filePath("Show.exe");
  ASSERT_TRUE(testsupport::WriteSaverFile(scr, d));
  ASSERT_TRUE(testsupport::WriteSaverFile(exe, d));
  const QString registry = dir.filePath("config/slidesaver/registry");

  struct Case {
    const char* name;
    QString saver;
    QStringList args;
    int signal_number;
    const char* wait_for;  // trace text: the moment to send the signal
    bool saves_settings;
  };
  const Case cases[] = {
      {"configuration box, SIGHUP", scr, {"/c"}, SIGHUP, "application ready", true},
      {"presentation in a transition, SIGTERM", exe, {}, SIGTERM, "transition 1 started", false},
      {"saver in a transition, SIGINT", scr, {"/s"}, SIGINT, "transition 1 started", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray settings_before = testsupport::ReadFile(registry);
    SignalRun run(c.saver, c.args, dir.path());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return run.TraceHas(c.wait_for); }, 60000))
        << run.Trace().toStdString();
    run.Send(c.signal_number);
    ASSERT_TRUE(run.Process().waitForFinished(30000));
    EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.Process().exitCode(), 0) << run.Process().readAllStandardError().toStdString();
    const QByteArray trace = run.Trace();
    EXPECT_TRUE(trace.contains("Form CLose")) << trace.toStdString();
    if (QByteArray(c.wait_for).startsWith("transition")) {
      // The signal came while the transition ran: it had not completed yet.
      const qsizetype started = trace.indexOf(c.wait_for);
      const qsizetype completed = trace.indexOf("Restart Timer", started);
      EXPECT_TRUE(completed < 0 || completed > trace.indexOf("signal")) << trace.toStdString();
    }
    EXPECT_EQ(testsupport::FilesIn(dir.filePath("runtime/slidesaver")), QStringList());
    if (c.saves_settings) {
      EXPECT_TRUE(testsupport::ReadFile(registry).contains("Desktop"))
          << testsupport::ReadFile(registry).toStdString();
    } else {
      // Reading the user's playlist opens its key with creation allowed; that empty key is
      // not a saved setting.
      const auto without_playlist_key = [](QByteArray text) {
        return text.replace("\n[Software\\Velmora\\Test Saver\\PlayList]\n", "").toStdString();
      };
      EXPECT_EQ(without_playlist_key(testsupport::ReadFile(registry)),
                without_playlist_key(settings_before));
    }
    QFile::remove(dir.filePath("trace.txt"));
  }
}

// Two different signals while the process is stopped arrive together on continue: the
// first starts the orderly end, the second ends the process by its default action.
TEST(TerminationSignals, ASecondSignalEndsAtOnce) {
  QTemporaryDir dir;
  const QString scr = dir.filePath("Show.scr");
  ASSERT_TRUE(
      testsupport::WriteSaverFile(scr, testsupport::SlidesPackage({testsupport::Plain(Qt::red)})));
  SignalRun run(scr, {"/s"}, dir.path());
  ASSERT_TRUE(testsupport::WaitUntil([&] { return run.TraceHas("slide shown at once"); }, 60000));
  run.Send(SIGSTOP);
  run.Send(SIGTERM);
  run.Send(SIGINT);
  run.Send(SIGCONT);
  ASSERT_TRUE(run.Process().waitForFinished(30000));
  EXPECT_EQ(run.Process().exitStatus(), QProcess::CrashExit);
#ifndef __SANITIZE_ADDRESS__
  // How far the orderly end got is a matter of timing; under AddressSanitizer the main
  // thread at times reached the window's close before the second signal's default action
  // (one run in five), though the process still ended by that signal.
  EXPECT_FALSE(run.TraceHas("Form CLose"));
#endif
}

// A saver that needs a Flash player, on a machine whose player files are gone.
package::PackageDescription FlashPackage() {
  package::PackageDescription d =
      testsupport::SlidesPackage({testsupport::Plain(Qt::red), testsupport::Plain(Qt::blue)});
  d.flash_control = std::vector<uint8_t>(64, 1);
  return d;
}

TEST(TerminationSignals, EndTheRunWhileAStartUpMessageBoxIsUp) {
  testsupport::XServer x(800, 600);
  ASSERT_TRUE(x.Running()) << x.Error().toStdString();
  QTemporaryDir dir;
  // The run-time alone: a saver without a package.
  const QString damaged = dir.filePath("Damaged.scr");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(testsupport::RuntimePath()), damaged));
  const QString flash = dir.filePath("Flash.scr");
  ASSERT_TRUE(testsupport::WriteSaverFile(flash, FlashPackage()));
  struct Case {
    const char* name;
    QString saver;
    int signal_number;
    QString text;  // the box's text, also on standard error
    int exit_code;
  };
  const Case cases[] = {
      {"damaged package, SIGTERM", damaged, SIGTERM, "* The file is corrupted", 1},
      {"no Flash player, SIGINT", flash, SIGINT, app::kFlashRegisterFailedText, 3},
      {"damaged package, SIGHUP", damaged, SIGHUP, "* The file is corrupted", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = dir.filePath(c.name);
    QProcessEnvironment env = testsupport::SaverEnvironment(x.Display(), root);
    env.insert("SLIDESAVER_FLASHPLAYER_DIR", dir.filePath("no-player"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setReadChannel(QProcess::StandardError);
    run.start(c.saver, {"/s"});
    QByteArray err;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          run.waitForReadyRead(50);
          err += run.readAllStandardError();
          return err.contains(c.text.toLocal8Bit()) && x.MappedChildren(x.Root()) > 0;
        },
        60000))
        << err.toStdString();
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(run.processId()), c.signal_number);
    const bool ended = run.waitForFinished(10000);
    std::printf("[ figure ] %s: signal to exit %lld ms\n", c.name,
                static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(ended) << "still running with its box up";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), c.exit_code);
    EXPECT_EQ(x.MappedChildren(x.Root()), 0);
    EXPECT_EQ(testsupport::FilesIn(root + "/runtime/slidesaver"), QStringList());
    if (!ended) {
      run.kill();
      run.waitForFinished();
    }
  }
}

// Under a screen locker nobody could answer a box, and one drawn over the desktop would
// outlive the locker's deactivation: the text goes to standard error and the hack ends.
TEST(TerminationSignals, AHackThatCannotPlayEndsWithALineAndNoBox) {
  testsupport::XServer x(640, 480);
  ASSERT_TRUE(x.Running()) << x.Error().toStdString();
  QTemporaryDir dir;
  const QString flash = dir.filePath("Flash.scr");
  ASSERT_TRUE(testsupport::WriteSaverFile(flash, FlashPackage()));
  const xcb_window_t host = x.CreateWindow(0, 0, 320, 240);
  for (const bool from_environment : {false, true}) {
    SCOPED_TRACE(from_environment ? "XSCREENSAVER_WINDOW" : "--window-id");
    QProcessEnvironment env = testsupport::SaverEnvironment(x.Display(), dir.path());
    env.insert("SLIDESAVER_FLASHPLAYER_DIR", dir.filePath("no-player"));
    if (from_environment) env.insert("XSCREENSAVER_WINDOW", QString::number(host));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(flash, from_environment ? QStringList{"-root"}
                                      : QStringList{"--window-id", QString::number(host)});
    ASSERT_TRUE(run.waitForFinished(30000)) << "waits for someone to answer a box";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), app::kExitNoFlashPlayer);
    const QString err = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_TRUE(err.contains(app::kFlashRegisterFailedText)) << err.toStdString();
    EXPECT_EQ(x.MappedChildren(x.Root()), 1);  // the host's window alone
    EXPECT_EQ(testsupport::FilesIn(dir.filePath("runtime/slidesaver")), QStringList());
  }
}

}  // namespace
}  // namespace desktop
