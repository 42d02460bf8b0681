#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/Application.h"
#include "support/EnvGuard.h"
#include "support/Programs.h"
#include "support/Wait.h"

namespace testsupport {

// A private PulseAudio server with one null sink, so that sound tests have a real output
// device whose monitor they can record. It runs in its own runtime folder (several test
// programs and developers share the machine), is made this process's server through
// PULSE_SERVER before any player exists, and is stopped by its process id.
class PulseAudioServer {
 public:
  static constexpr int kRate = 44100;  // the monitor is recorded as mono s16le at this rate

  PulseAudioServer() = default;
  PulseAudioServer(const PulseAudioServer&) = delete;
  PulseAudioServer& operator=(const PulseAudioServer&) = delete;
  ~PulseAudioServer() { Stop(); }

  // Starts the server and points this process (and children started later) at it.
  bool Start(QString* error) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
      *error = QStringLiteral("pulseaudio and pactl are not installed");
      return false;
    }
    if (!dir_.isValid()) {
      *error = QStringLiteral("no temporary folder for the sound server");
      return false;
    }
    const QString socket = dir_.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("pulse")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DISPLAY"));
    server_ = std::make_unique<QProcess>();
    server_->setProcessEnvironment(env);
    server_->setProcessChannelMode(QProcess::MergedChannels);
    server_->setStandardOutputFile(dir_.filePath(QStringLiteral("server.log")));
    server_->start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
         QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--load=module-null-sink sink_name=null rate=%1").arg(kRate),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!server_->waitForStarted(5000)) {
      *error = QStringLiteral("pulseaudio did not start: ") + server_->errorString();
      return false;
    }
    address_ = QStringLiteral("unix:") + socket;
    env_.Set("PULSE_SERVER", address_.toStdString());
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (RunProgram(QStringLiteral("pactl"), {QStringLiteral("info")},
                     QProcessEnvironment::systemEnvironment(), 2000)
              .code == 0)
        return true;
      if (server_->state() == QProcess::NotRunning) break;
      QThread::msleep(50);
    }
    *error = QStringLiteral("pulseaudio did not answer; its log: ") + ServerLog();
    Stop();
    return false;
  }

  void Stop() {
    if (!server_) return;
    if (server_->state() != QProcess::NotRunning) {
      server_->terminate();  // SIGTERM to the server's own pid
      if (!server_->waitForFinished(3000)) {
        server_->kill();
        server_->waitForFinished(3000);
      }
    }
    server_.reset();
  }

  QString Address() const { return address_; }
  QString ServerLog() const {
    QFile log(dir_.filePath(QStringLiteral("server.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
  }
  QString Folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  EnvGuard env_;  // PULSE_SERVER, put back when the server goes
  std::unique_ptr<QProcess> server_;
  QString address_;
};

// The one sound server of a test program: started by the first caller, which must come
// before any player of the program exists, and stopped when the program ends.
struct SharedSoundServer {
  PulseAudioServer server;
  bool running = false;
  QString error;  // why it did not start
};
inline SharedSoundServer& SharedPulseAudio() {
  static SharedSoundServer shared;
  static const bool started = (shared.running = shared.server.Start(&shared.error), true);
  (void)started;
  return shared;
}

// For a test program whose every test plays sound: the server is this process's before the
// application object exists and Qt Multimedia looks for audio devices. Registered with
// ::testing::AddGlobalTestEnvironment.
class PulseAudioEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SharedPulseAudio();
    EnsureQtApplication();
  }
};

// The loudest sample's magnitude; the null sink's silence is exactly 0.
inline int Peak(const std::vector<int16_t>& samples, size_t from = 0) {
  int peak = 0;
  for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
  return peak;
}

// Index of the first sample louder than `threshold`, or -1.
inline long FirstLoudSample(const std::vector<int16_t>& samples, int threshold) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > threshold) return static_cast<long>(i);
  return -1;
}

// Records the null sink's monitor with parec while it lives; Stop gives the samples.
class MonitorRecording {
 public:
  explicit MonitorRecording(const QString& file) : file_(file) {}
  ~MonitorRecording() { Stop(); }

  bool Start(QString* error) {
    process_.setStandardOutputFile(file_);
    process_.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=%1").arg(PulseAudioServer::kRate),
                    QStringLiteral("--latency-msec=10")});
    if (!process_.waitForStarted(5000)) {
      *error = QStringLiteral("parec did not start: ") + process_.errorString();
      return false;
    }
    // The stream is live once the first bytes arrive (the monitor sends silence too).
    for (int i = 0; i < 200 && QFileInfo(file_).size() == 0; ++i) QThread::msleep(10);
    return true;
  }

  // Waits (running the event loop) until a sample louder than `threshold` has been
  // recorded; false when none came within `ms`.
  bool WaitUntilHeard(int threshold, int ms) {
    return WaitUntil([&] { return FirstLoudSample(Samples(), threshold) >= 0; }, ms);
  }

  std::vector<int16_t> Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
      }
    }
    return Samples();
  }

 private:
  // What was recorded so far.
  std::vector<int16_t> Samples() const {
    std::vector<int16_t> samples;
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly)) return samples;
    const QByteArray bytes = f.readAll();
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
  }

  QString file_;
  QProcess process_;
};

}  // namespace testsupport
