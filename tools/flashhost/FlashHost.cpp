#include "FlashHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>

#include "LocalOnlyInterceptor.h"
#include "slideshow/SwfHeader.h"

namespace flashhost {
namespace {

constexpr char kReportPrefix[] = "slidesaver:";
// A movie that has not shown a frame by then will not: the show must go on.
constexpr int kLoadTimeoutMs = 30000;

// Passes the page's reports on and keeps it where it was loaded.
class HostPage : public QWebEnginePage {
 public:
  HostPage(QWebEngineProfile* profile, std::function<void(const QString&)> on_report)
      : QWebEnginePage(profile), on_report_(std::move(on_report)) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                const QString&) override {
    if (message.startsWith(QLatin1String(kReportPrefix))) {
      on_report_(message.mid(static_cast<int>(qstrlen(kReportPrefix))));
    }
  }
  bool acceptNavigationRequest(const QUrl&, NavigationType type, bool main_frame) override {
    // Only the first load of our own page; a movie cannot send the view elsewhere.
    if (!main_frame) return false;
    if (loaded_once_ || type != NavigationTypeTyped) return false;
    loaded_once_ = true;
    return true;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  std::function<void(const QString&)> on_report_;
  bool loaded_once_ = false;
};

}  // namespace

FlashHost::FlashHost(HostOptions options)
    : options_(std::move(options)), stdin_notifier_(STDIN_FILENO, QSocketNotifier::Read) {
  end_timer_.setSingleShot(true);
  connect(&end_timer_, &QTimer::timeout, this, [this] {
    if (!shown_) {
      Say(QStringLiteral("error the movie did not start"));
    } else {
      Say(QStringLiteral("stopped"));
    }
  });
  connect(&stdin_notifier_, &QSocketNotifier::activated, this, [this] { OnCommand(); });
}

FlashHost::~FlashHost() {
  // The page goes before its profile.
  view_.reset();
}

bool FlashHost::Start() {
  const QString page = QFileInfo(options_.player_dir + "/flashhost.html").absoluteFilePath();
  if (!QFileInfo::exists(page) ||
      (!options_.movie.isEmpty() && !QFileInfo::exists(options_.movie))) {
    Say(QStringLiteral("error missing player or movie"));
    return false;
  }
  // An off-the-record profile: nothing of the movie is kept on disk.
  profile_ = std::make_unique<QWebEngineProfile>();
  interceptor_ = new LocalOnlyInterceptor(options_.player_dir, options_.movie, profile_.get());
  profile_->setUrlRequestInterceptor(interceptor_);
  QWebEngineSettings* s = profile_->settings();
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::ShowScrollBars, false);

  view_ = std::make_unique<QWebEngineView>();
  auto* host_page = new HostPage(profile_.get(), [this](const QString& m) { OnPageMessage(m); });
  host_page->setParent(view_.get());
  host_page->setBackgroundColor(Qt::black);
  view_->setPage(host_page);
  view_->setContextMenuPolicy(options_.menu ? Qt::DefaultContextMenu : Qt::NoContextMenu);
  // On the widget, not its window: showing the widget hands the widget's flags to its
  // window, which would drop a flag set on the window alone. The window never takes the
  // keyboard, and the mouse only for a menu: input belongs to the window it is embedded in.
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  if (!options_.menu) flags |= Qt::WindowTransparentForInput;
  view_->setWindowFlags(flags);
  view_->setAttribute(Qt::WA_ShowWithoutActivating);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->resize(options_.width, options_.height);
  view_->setAttribute(Qt::WA_NativeWindow);
  view_->winId();

  connect(host_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (!ok) {
      Say(QStringLiteral("error the player page did not load"));
      return;
    }
    page_ready_ = true;
    if (options_.capture_fps > 0) RunScript(QStringLiteral("useVirtualClock();"));
    if (!options_.movie.isEmpty()) {
      StartMovie();
    } else {
      RunScript(QStringLiteral("warmUp();"));
    }
  });
  view_->load(QUrl::fromLocalFile(page));
  view_->show();
  Say(QStringLiteral("window %1").arg(view_->winId()));
  if (!options_.movie.isEmpty()) end_timer_.start(kLoadTimeoutMs);
  return true;
}

void FlashHost::StartMovie() {
  // Until the movie's first frame has run, the player paints its stage in Flash's default
  // white; the movie's own stage colour, read from the file, takes its place.
  QJsonValue background;
  if (auto timeline = slideshow::ReadSwfTimeline(options_.movie.toStdString())) {
    if (timeline->background) {
      background = QStringLiteral("#%1").arg(*timeline->background, 6, 16, QLatin1Char('0'));
    }
  }
  const QJsonArray args{
      QUrl::fromLocalFile(QFileInfo(options_.movie).absoluteFilePath()).toString(), options_.menu,
      background};
  RunScript(QStringLiteral("startMovie(%1);")
                .arg(QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))));
}

void FlashHost::Load(const QString& movie) {
  // Whatever the last movie still had to say is void from here on.
  Say(QStringLiteral("loading"));
  shown_ = false;
  end_timer_.stop();
  if (!QFileInfo::exists(movie)) {
    Unload();
    Say(QStringLiteral("error missing movie"));
    return;
  }
  options_.movie = movie;
  interceptor_->SetMovie(movie);
  if (page_ready_) StartMovie();  // else the page starts it once loaded
  end_timer_.start(kLoadTimeoutMs);
}

void FlashHost::Unload() {
  end_timer_.stop();
  shown_ = false;
  options_.movie.clear();
  if (interceptor_) interceptor_->SetMovie(QString());
  RunScript(QStringLiteral("unloadMovie();"));
}

void FlashHost::Say(const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  fflush(stdout);
}

void FlashHost::RunScript(const QString& script) {
  if (view_) view_->page()->runJavaScript(script);
}

void FlashHost::OnPageMessage(const QString& message) {
  if (message == QLatin1String("ready")) {
    Say(message);
  } else if (message == QLatin1String("loaded")) {
    // In capture mode the first frame comes with the first capture: loaded is the start.
    if (options_.capture_fps <= 0) return;
    end_timer_.stop();
    Say(message);
  } else if (message == QLatin1String("shown")) {
    // A captured movie's end is the capturer's to count, in its own frames.
    if (shown_ || options_.movie.isEmpty() || options_.capture_fps > 0) return;
    shown_ = true;
    end_timer_.stop();
    Say(message);
    // The player cannot tell when a timeline stops; the file can.
    auto timeline = slideshow::ReadSwfTimeline(options_.movie.toStdString());
    if (timeline) {
      if (std::optional<int> ms = timeline->PlayLengthMs()) end_timer_.start(*ms);
    }
  } else if (message.startsWith(QLatin1String("error"))) {
    end_timer_.stop();
    Say(message.simplified());
  }
}

void FlashHost::CaptureFrame() {
  const QString script = QStringLiteral("captureFrame([%1, %2, %3]);")
                             .arg(1000.0 / options_.capture_fps, 0, 'g', 17)
                             .arg(options_.width)
                             .arg(options_.height);
  view_->page()->runJavaScript(script, [this](const QVariant& result) {
    QByteArray pixels = result.toByteArray();
    if (pixels.size() != static_cast<qsizetype>(options_.width) * options_.height * 4) {
      Say(QStringLiteral("error the stage cannot be captured"));
      return;
    }
    const QByteArray head = "frame " + QByteArray::number(pixels.size()) + '\n';
    fwrite(head.constData(), 1, static_cast<size_t>(head.size()), stdout);
    fwrite(pixels.constData(), 1, static_cast<size_t>(pixels.size()), stdout);
    fflush(stdout);
  });
}

void FlashHost::OnCommand() {
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    // The run-time has gone: so do we.
    stdin_notifier_.setEnabled(false);
    QCoreApplication::quit();
    return;
  }
  pending_input_.append(buf, static_cast<int>(n));
  int eol;
  while ((eol = pending_input_.indexOf('\n')) >= 0) {
    const QByteArray command = pending_input_.left(eol).trimmed();
    pending_input_.remove(0, eol + 1);
    if (command == "frame" && options_.capture_fps > 0) {
      CaptureFrame();
    } else if (command == "play") {
      RunScript(QStringLiteral("playMovie();"));
    } else if (command == "stop") {
      end_timer_.stop();
      RunScript(QStringLiteral("stopMovie();"));
    } else if (command.startsWith("load ")) {
      Load(QString::fromUtf8(command.mid(5)));
    } else if (command == "unload") {
      Unload();
    } else if (command == "quit") {
      QCoreApplication::quit();
    }
  }
}

}  // namespace flashhost
