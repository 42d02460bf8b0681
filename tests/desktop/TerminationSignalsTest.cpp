// Termination signals end every run mode in order; a second one ends the run at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "SaverFiles.h"
#include "XvfbServer.h"

namespace desktop {
namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SignalRun {
 public:
  SignalRun(const QString& saver, const QStringList& args, const QString& root)
      : trace_(root + "/trace.txt") {
    QProcessEnvironment env = SaverEnvironment(QString(), root);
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
  bool TraceHas(const char* text) const { return Read(trace_).contains(text); }
  void Send(int signal_number) { ::kill(static_cast<pid_t>(process_.processId()), signal_number); }
  QProcess& Process() { return process_; }
  QByteArray Trace() const { return Read(trace_); }

 private:
  QString trace_;
  QProcess process_;
};

TEST(TerminationSignals, EveryModeEndsInOrderWithStatusZero) {
  QTemporaryDir dir;
  package::PackageDescription d = SlidesPackage({Plain(Qt::red), Plain(Qt::blue)}, 1, 1);
  d.trailer.EffectSpeed = 1;  // a long transition, to be caught in the middle
  const QString scr = dir.filePath("Show.scr");
  const QString exe = dir.filePath("Show.exe");
  ASSERT_TRUE(WriteSaverFile(scr, d));
  ASSERT_TRUE(WriteSaverFile(exe, d));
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
    const QByteArray settings_before = Read(registry);
    SignalRun run(c.saver, c.args, dir.path());
    ASSERT_TRUE(WaitFor([&] { return run.TraceHas(c.wait_for); }, 60000))
        << run.Trace().toStdString();
    QThread::msleep(300);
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
    EXPECT_EQ(FilesIn(dir.filePath("runtime/slidesaver")), QStringList());
    if (c.saves_settings) {
      EXPECT_TRUE(Read(registry).contains("Desktop")) << Read(registry).toStdString();
    } else {
      // Reading the user's playlist opens its key with creation allowed; that empty key is
      // not a saved setting.
      const auto without_playlist_key = [](QByteArray text) {
        return text.replace("\n[Software\\Velmora\\Desktop Test\\PlayList]\n", "").toStdString();
      };
      EXPECT_EQ(without_playlist_key(Read(registry)), without_playlist_key(settings_before));
    }
    QFile::remove(dir.filePath("trace.txt"));
  }
}

// Two different signals while the process is stopped arrive together on continue: the
// first starts the orderly end, the second ends the process by its default action.
TEST(TerminationSignals, ASecondSignalEndsAtOnce) {
  QTemporaryDir dir;
  const QString scr = dir.filePath("Show.scr");
  ASSERT_TRUE(WriteSaverFile(scr, SlidesPackage({Plain(Qt::red)})));
  SignalRun run(scr, {"/s"}, dir.path());
  ASSERT_TRUE(WaitFor([&] { return run.TraceHas("slide shown at once"); }, 60000));
  run.Send(SIGSTOP);
  run.Send(SIGTERM);
  run.Send(SIGINT);
  run.Send(SIGCONT);
  ASSERT_TRUE(run.Process().waitForFinished(30000));
  EXPECT_EQ(run.Process().exitStatus(), QProcess::CrashExit);
  EXPECT_FALSE(run.TraceHas("Form CLose"));
}

}  // namespace
}  // namespace desktop
