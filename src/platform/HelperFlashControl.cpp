#include "platform/HelperFlashControl.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/ForeignWindow.h"
#include "platform/Trace.h"

namespace platform {
namespace {

// How long a helper told to quit gets before it is killed; nobody waits for it meanwhile.
constexpr int kQuitGraceMs = 3000;

}  // namespace

HelperFlashControl::HelperFlashControl(QString player_dir, QWidget* parent)
    : player_dir_(std::move(player_dir)), parent_(parent) {
  if (parent_) parent_->installEventFilter(this);
}

HelperFlashControl::~HelperFlashControl() {
  if (parent_) parent_->removeEventFilter(this);
  EndHelper();
}

void HelperFlashControl::SetMovie(const QString& path) {
  movie_ = path;
  stopped_ = false;
  shown_ = false;
  // The helper keeps going for the next movie; it only lets this one go.
  if (movie_sent_) Send("unload");
  movie_sent_ = false;
}

void HelperFlashControl::Play() {
  if (movie_.isEmpty() || movie_ == QLatin1String("none")) return;
  stopped_ = false;
  if (!process_) {
    StartHelper(true);
  } else if (!movie_sent_) {
    ++loads_unanswered_;
    Send(QByteArray("load ") + movie_.toUtf8());
  } else {
    Send("play");
  }
  movie_sent_ = true;
}

void HelperFlashControl::Stop() {
  stopped_ = true;
  Send("stop");
}

bool HelperFlashControl::IsPlaying() const {
  return process_ && !stopped_ && process_->state() != QProcess::NotRunning;
}

void HelperFlashControl::Prepare() {
  if (!process_) StartHelper(false);
}

void HelperFlashControl::Release() { EndHelper(); }

void HelperFlashControl::StartHelper(bool with_movie) {
  process_ = new QProcess(this);
  process_->setProgram(player_dir_ + QStringLiteral("/slidesaver-flashhost"));
  QStringList args{QStringLiteral("--player"), player_dir_};
  if (with_movie) args << QStringLiteral("--movie") << movie_;
  if (menu_) args << QStringLiteral("--menu");
  if (parent_) {
    args << QStringLiteral("--size")
         << QStringLiteral("%1x%2")
                .arg(std::max(1, parent_->width()))
                .arg(std::max(1, parent_->height()));
  }
  process_->setArguments(args);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::readyReadStandardOutput, this, [this] { OnOutput(); });
  connect(process_, &QProcess::finished, this, [this] {
    // A helper that has gone is started anew by the next Play or Prepare.
    stopped_ = true;
    movie_sent_ = false;
  });
  loads_unanswered_ = 0;
  Trace(with_movie ? QStringLiteral("flash helper start") : QStringLiteral("flash helper prepare"));
  process_->start();
}

void HelperFlashControl::EndHelper() {
  if (container_) {
    delete container_;  // the foreign window goes with it
    container_ = nullptr;
  }
  movie_sent_ = false;
  if (!process_) return;
  QProcess* process = process_;
  process_ = nullptr;
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning) {
    delete process;
    return;
  }
  // The helper quits on its own: nobody waits for it. One that does not is killed a
  // little later; while the run-time's event loop still runs, the process object goes once
  // the helper has ended.
  process->setParent(nullptr);
  process->write("quit\n");
  process->closeWriteChannel();
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QTimer::singleShot(kQuitGraceMs, process, [process] {
    if (process->state() != QProcess::NotRunning) process->kill();
  });
}

void HelperFlashControl::Send(const QByteArray& command) {
  if (!process_ || process_->state() != QProcess::Running) return;
  process_->write(command + '\n');
}

void HelperFlashControl::OnOutput() {
  while (process_ && process_->canReadLine()) {
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    if (line == QLatin1String("ready")) {
      Trace(QStringLiteral("flash helper ready"));
    } else if (line == QLatin1String("loading")) {
      if (loads_unanswered_ > 0) --loads_unanswered_;
    } else if (line.startsWith(QLatin1String("window "))) {
      bool ok = false;
      const quintptr id = line.mid(7).toULongLong(&ok);
      if (ok) Embed(id);
    } else if (loads_unanswered_ > 0 || !movie_sent_) {
      // About a movie that has been let go.
    } else if (line == QLatin1String("shown")) {
      shown_ = true;
      Trace(QStringLiteral("flash movie shown"));
      if (on_shown_) on_shown_();
    } else if (line == QLatin1String("stopped") || line.startsWith(QLatin1String("error"))) {
      if (line != QLatin1String("stopped")) Trace(QStringLiteral("flash helper: ") + line);
      stopped_ = true;
    }
  }
}

void HelperFlashControl::Embed(quintptr window_id) {
  if (!parent_ || container_) return;
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(window_id));
  if (!foreign) return;
  // The movie takes no input of its own: the pointer passes through its window to ours,
  // so that clicks, moves and keys over it reach the exit rules like anywhere on the slide,
  // and it never gets the keyboard focus.
  if (!MakeWindowIgnoreInput(window_id)) Trace(QStringLiteral("flash window takes input"));
  container_ = QWidget::createWindowContainer(foreign, parent_);
  container_->setFocusPolicy(Qt::NoFocus);
  container_->setEnabled(false);
  container_->setGeometry(parent_->rect());
  container_->show();
}

bool HelperFlashControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize && container_) {
    container_->setGeometry(parent_->rect());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
