#include "platform/HelperFlashControl.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/Trace.h"

namespace platform {
namespace {

// How long a helper told to quit gets before it is killed.
constexpr int kQuitGraceMs = 300;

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
  if (path == movie_) return;
  EndHelper();
  movie_ = path;
  stopped_ = false;
  shown_ = false;
}

void HelperFlashControl::Play() {
  if (movie_.isEmpty() || movie_ == QLatin1String("none")) return;
  stopped_ = false;
  if (!process_) {
    StartHelper();
  } else {
    Send("play");
  }
}

void HelperFlashControl::Stop() {
  stopped_ = true;
  Send("stop");
}

bool HelperFlashControl::IsPlaying() const {
  return process_ && !stopped_ && process_->state() != QProcess::NotRunning;
}

void HelperFlashControl::StartHelper() {
  process_ = new QProcess(this);
  process_->setProgram(player_dir_ + QStringLiteral("/slidesaver-flashhost"));
  QStringList args{QStringLiteral("--player"), player_dir_, QStringLiteral("--movie"), movie_};
  if (menu_) args << QStringLiteral("--menu");
  // A disabled panel passes mouse input on to the window, whose exit rules see it.
  if (parent_ && !parent_->isEnabled()) args << QStringLiteral("--pass-input");
  if (parent_) {
    args << QStringLiteral("--size")
         << QStringLiteral("%1x%2")
                .arg(std::max(1, parent_->width()))
                .arg(std::max(1, parent_->height()));
  }
  process_->setArguments(args);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::readyReadStandardOutput, this, [this] { OnOutput(); });
  connect(process_, &QProcess::finished, this, [this] { stopped_ = true; });
  Trace(QStringLiteral("flash helper start"));
  process_->start();
}

void HelperFlashControl::EndHelper() {
  if (container_) {
    delete container_;  // the foreign window goes with it
    container_ = nullptr;
  }
  if (!process_) return;
  process_->disconnect(this);
  if (process_->state() != QProcess::NotRunning) {
    Send("quit");
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kQuitGraceMs)) {
      process_->kill();
      process_->waitForFinished(kQuitGraceMs);
    }
  }
  delete process_;
  process_ = nullptr;
}

void HelperFlashControl::Send(const char* command) {
  if (!process_ || process_->state() != QProcess::Running) return;
  process_->write(command);
  process_->write("\n");
}

void HelperFlashControl::OnOutput() {
  while (process_ && process_->canReadLine()) {
    const QString line = QString::fromUtf8(process_->readLine()).trimmed();
    if (line.startsWith(QLatin1String("window "))) {
      bool ok = false;
      const quintptr id = line.mid(7).toULongLong(&ok);
      if (ok) Embed(id);
    } else if (line == QLatin1String("shown")) {
      shown_ = true;
      Trace(QStringLiteral("flash movie shown"));
      emit Shown();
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
  container_ = QWidget::createWindowContainer(foreign, parent_);
  container_->setGeometry(parent_->rect());
  container_->setEnabled(parent_->isEnabled());
  container_->show();
}

bool HelperFlashControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize && container_) {
    container_->setGeometry(parent_->rect());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
