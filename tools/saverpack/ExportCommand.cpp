// saverpack export NAME.scr -o OUT [--size WxH] [--fps N] [--loops N] [--from-settings]
//                  [--seed N] [--quality Q] [--skip-movies]
//
// Renders the show of any saver (ours, one built for Windows, any file with a package at
// its end) into a video file or a folder of PNG frames. The output is written under a
// temporary name beside the final one and renamed at the end, so an interrupted or failed
// export leaves nothing under the final name.

#include <fcntl.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "export/Encoder.h"
#include "export/OutputFormat.h"
#include "export/ShowExporter.h"
#include "package/PackageFile.h"
#include "package/Settings.h"
#include "package/UserPlaylist.h"
#include "platform/FlashControl.h"
#include "platform/Registry.h"
#include "platform/TempFolder.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "export";

namespace fs = std::filesystem;

constexpr int kMaxSide = 7680;
constexpr int kMaxFps = 240;
constexpr int kMaxLoops = 1000;

// Set by the signal handler and read by the exporter between frames. Being lock-free makes the
// store usable from inside a handler.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true); }

// Whole seconds only, as M:SS below an hour and H:MM:SS from an hour on. For example, 65000 ms
// gives "1:05" and 3725000 ms gives "1:02:05".
std::string Clock(int64_t ms) {
  const int64_t s = ms / 1000;
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  }
  return text;
}

// Where the export writes until it is complete: a file (or folder) of a unique name beside
// the final one, created exclusively so nothing already there is opened.
class PendingOutput {
 public:
  ~PendingOutput() { Discard(); }

  // mkdtemp and mkostemp fill in the six X's in place, which is why the name is edited through
  // data(). On failure the path is cleared, so Discard removes nothing that is not ours.
  base::Status Create(const std::string& final_path, bool folder) {
    final_ = final_path;
    folder_ = folder;
    temporary_ = final_path + ".tmp-XXXXXX";
    if (folder) {
      if (!::mkdtemp(temporary_.data())) {
        temporary_.clear();
        return base::Status::Error("cannot create a folder beside " + final_ + ": " +
                                   std::strerror(errno));
      }
      return base::Status::Ok();
    }
    // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      temporary_.clear();
      return base::Status::Error("cannot create a file beside " + final_ + ": " +
                                 std::strerror(errno));
    }
    return base::Status::Ok();
  }

  // Stays -1 for a folder export, whose frames go under TemporaryPath instead.
  int Fd() const { return fd_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Made readable as any new file of the user's, then renamed over the final name (a link
  // there is replaced, never followed).
  base::Status Commit() {
    // umask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
    // gives 0644 for a file and 0755 for a folder.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = (folder_ ? 0777 : 0666) & ~mask;
    bool ok = true;
    if (folder_) {
      ok = ::chmod(temporary_.c_str(), mode) == 0;
    } else {
      // The data is synced before the rename, so the final name never shows unwritten content.
      // close runs even when fsync or fchmod failed, so the descriptor is never left open.
      ok = ::fsync(fd_) == 0 && ::fchmod(fd_, mode) == 0;
      ok = ::close(fd_) == 0 && ok;
      fd_ = -1;
    }
    // temporary_ is cleared only after the rename succeeds. On any failure it stays set, so the
    // destructor's Discard removes the partial output.
    if (!ok || ::rename(temporary_.c_str(), final_.c_str()) != 0)
      return base::Status::Error("cannot write " + final_ + ": " + std::strerror(errno));
    temporary_.clear();
    return base::Status::Ok();
  }

  // Can run more than once: the first call clears both fd_ and temporary_, so later calls do
  // nothing. The destructor calls it on every early return from RunExport.
  void Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    if (folder_) {
      std::error_code ec;
      fs::remove_all(temporary_, ec);
    } else {
      ::unlink(temporary_.c_str());
    }
    temporary_.clear();
  }

 private:
  std::string final_;
  std::string temporary_;
  bool folder_ = false;
  int fd_ = -1;
};

// A bar on a terminal, one line per slide otherwise.
class ProgressReport {
 public:
  // The bar form is used only when standard error is a terminal. Redirected output gets plain
  // lines instead, with no carriage returns.
  ProgressReport() : terminal_(::isatty(STDERR_FILENO) == 1), start_(Now()) {}

  void Show(const showexport::ExportProgress& p) {
    const int64_t elapsed = Now() - start_;
    // The total is planned from step counts; effects that end sooner make it a little long.
    const double done =
        p.total_ms > 0 ? std::min(1.0, static_cast<double>(p.shown_ms) / p.total_ms) : 1.0;
    // Extrapolates from the fraction done. For example, 40 s elapsed at 25% gives 40/0.25 - 40 =
    // 120 s left. Below 1% the estimate is too rough and "?" is shown.
    const int64_t left = done > 0.01 ? static_cast<int64_t>(elapsed / done - elapsed) : -1;
    const std::string times =
        "elapsed " + Clock(elapsed) + ", left " + (left >= 0 ? Clock(left) : std::string("?"));
    if (terminal_) {
      constexpr int kWidth = 30;
      // For example, done = 0.5 fills 15 of the 30 cells. resize pads the rest with dots.
      const int filled = static_cast<int>(done * kWidth);
      std::string bar(static_cast<size_t>(std::clamp(filled, 0, kWidth)), '#');
      bar.resize(kWidth, '.');
      // The leading \r redraws the same line each call. The trailing space covers a character left
      // over from a longer previous line.
      std::fprintf(stderr, "\r[%s] slide %d/%d  %s / %s  %s ", bar.c_str(), p.slide, p.slides,
                   Clock(p.shown_ms).c_str(), Clock(p.total_ms).c_str(), times.c_str());
      std::fflush(stderr);
    } else if (p.slide != last_slide_) {
      std::fprintf(stderr, "slide %d/%d at %s of %s, %s\n", p.slide, p.slides,
                   Clock(p.shown_ms).c_str(), Clock(p.total_ms).c_str(), times.c_str());
    }
    last_slide_ = p.slide;
  }

  void End() {
    // Moves past the bar so later messages start on a fresh line.
    if (terminal_) std::fputc('\n', stderr);
  }

  int64_t ElapsedMs() const { return Now() - start_; }

 private:
  static int64_t Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  bool terminal_;
  int64_t start_;
  int last_slide_ = 0;
};

}  // namespace

// Checks every argument before starting Qt or GStreamer, then opens the package, plans the show
// and starts the encoder on a temporary output. It renders until done or interrupted and renames
// the output into place only after the encoder finishes.
int RunExport(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv),
                                    {"-o", "--size", "--fps", "--loops", "--seed", "--quality"},
                                    {"--from-settings", "--skip-movies"});
  if (!args.error.empty()) return Fail(kCommand, args.error, kExitUsage);
  if (args.positional.size() != 1) return Fail(kCommand, "needs one saver file", kExitUsage);
  if (!args.values.count("-o")) return Fail(kCommand, "-o is required", kExitUsage);
  const std::string input = args.positional.front();
  std::string output = args.values.at("-o");
  // The container comes from the output name alone. A trailing slash asks for a folder of PNG
  // frames.
  const auto format = showexport::FormatForOutput(output);
  if (!format) {
    return Fail(kCommand,
                "-o needs a name ending in .mp4, .webm or .mkv, or a folder name ending in /",
                kExitUsage);
  }
  // Trailing slashes are stripped, except for a lone "/", so the temporary name is made beside the
  // target folder rather than inside it.
  const bool folder = format->container == showexport::Container::kPngFolder;
  while (folder && output.size() > 1 && output.back() == '/') output.pop_back();

  showexport::ExportOptions options;
  if (args.values.count("--size")) {
    if (!ParseSize(args.values.at("--size"), kMaxSide, options.width, options.height))
      return Fail(kCommand, "--size needs WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide),
                  kExitUsage);
  }
  const bool subsampled = format->container == showexport::Container::kMp4 ||
                          format->container == showexport::Container::kWebm;
  // Checked before anything is started. Without --size, the ExportOptions defaults are the ones
  // tested.
  if (subsampled && (options.width % 2 || options.height % 2))
    return Fail(kCommand, "H.264 and VP9 need an even width and height", kExitUsage);
  // An absent option takes `fallback`. A value that is not a whole number or lies outside
  // low..high returns false and leaves *out unchanged.
  const auto number = [&](const char* name, int low, int high, int fallback, int* out) {
    if (!args.values.count(name)) {
      *out = fallback;
      return true;
    }
    const auto value = ParseWholeNumber(args.values.at(name));
    if (!value || *value < low || *value > high) return false;
    *out = *value;
    return true;
  };
  int quality = 75;
  if (!number("--fps", 1, kMaxFps, 30, &options.fps))
    return Fail(kCommand, "--fps needs a number from 1 to " + std::to_string(kMaxFps), kExitUsage);
  if (!number("--loops", 1, kMaxLoops, 1, &options.loops))
    return Fail(kCommand, "--loops needs a number from 1 to " + std::to_string(kMaxLoops),
                kExitUsage);
  if (!number("--quality", 1, 100, 75, &quality))
    return Fail(kCommand, "--quality needs a number from 1 to 100", kExitUsage);
  // Parsed apart from ParseWholeNumber because a seed spans the whole 32-bit unsigned range.
  // `throw 0` joins stoull's own failures, so trailing text, too-large values and unreadable text
  // all end in one message. A leading minus wraps to a huge value and is refused the same way.
  if (args.values.count("--seed")) {
    try {
      size_t used = 0;
      const unsigned long long seed = std::stoull(args.values.at("--seed"), &used);
      if (used != args.values.at("--seed").size() || seed > 0xFFFFFFFFull) throw 0;
      options.seed = static_cast<uint32_t>(seed);
    } catch (...) {
      return Fail(kCommand, "--seed needs a number from 0 to 4294967295", kExitUsage);
    }
  } else {
    // A random seed is printed below, so the same show can be rendered again with --seed.
    options.seed = std::random_device()();
  }
  options.skip_movies = args.flags.count("--skip-movies") > 0;

  if (const base::Status refused = RefuseOutputOverInput(output, {input}); !refused.ok())
    return Fail(kCommand, refused.error());
  // A folder of frames is only ever a new one: frames of another export must not mix in.
  std::error_code ec;
  // symlink_status makes a link at the name count as existing, and it is refused even when it
  // points at an empty folder.
  if (folder && fs::exists(fs::symlink_status(output, ec)) &&
      !(fs::is_directory(fs::symlink_status(output, ec)) && fs::is_empty(output, ec)))
    return Fail(kCommand, output + " exists; name a new or empty folder for the frames");

  // Pictures and text need a GUI application, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Built only after the usage checks, so bad arguments are reported without starting Qt.
  QGuiApplication app(argc, argv);
  GError* gst_error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &gst_error)) {
    const std::string why = gst_error ? gst_error->message : "unknown error";
    if (gst_error) g_error_free(gst_error);
    return Fail(kCommand, "GStreamer does not start: " + why);
  }
  // Asked before the package is read, so a missing element is reported before any rendering work.
  const std::string missing = showexport::MissingElement(format->container);
  if (!missing.empty()) {
    return Fail(kCommand, "the GStreamer element " + missing + " is missing (" +
                              format->description + "): install the Debian package " +
                              showexport::DebianPackageOf(missing));
  }

  auto opened = package::PackageFile::Open(input, package::ReadForm::Full);
  if (!opened.ok()) return Fail(kCommand, "cannot read " + input + ": " + opened.error());
  const package::PackageFile& package = opened.value();
  for (const std::string& problem : package.unusable_files)
    std::cerr << "saverpack export: " << input << ": " << problem << ", skipped\n";

  // Movies are played by the run-time's own Flash player; without it they are refused by
  // name, so that nobody gets a video with slides silently missing.
  const std::vector<std::string> movies = showexport::FlashMovieLabels(package);
  // With --skip-movies, the Flash player is never looked up.
  if (!movies.empty() && !options.skip_movies) {
    options.flash_player_dir = platform::FlashPlayerDir().toStdString();
    if (options.flash_player_dir.empty()) {
      std::string list;
      // Joins the labels as "a, b, c".
      for (const std::string& label : movies) list += (list.empty() ? "" : ", ") + label;
      return Fail(kCommand, input + " holds Flash movies and the Flash player is not installed: " +
                                list + "; --skip-movies leaves them out");
    }
  }

  package::SaverSettings settings = package::DefaultSettings(package.trailer, package.strings);
  // Without this flag, the package's own defaults are used and the registry is never read.
  if (args.flags.count("--from-settings")) {
    if (const base::Status read =
            package::ReadSettings(platform::UserRegistry(), package.strings.Title, &settings);
        !read.ok())
      return Fail(kCommand, read.error());
    if (settings.UseCustomPlaylist)
      options.custom_playlist =
          package::LoadCustomPlaylist(platform::UserRegistry(), package.strings.Title);
  }

  platform::RunTempFolder temp_folder;
  showexport::ShowExporter exporter(package, settings, options);
  // Checked before the temporary output exists, so an empty show leaves no file behind.
  if (exporter.Plan().empty()) return Fail(kCommand, input + " has no slide to export");

  // Created only after every other check, so usage errors and unreadable inputs never leave a
  // temporary name on disk.
  PendingOutput pending;
  if (const base::Status created = pending.Create(output, folder); !created.ok())
    return Fail(kCommand, created.error());
  showexport::EncoderConfig config;
  config.container = format->container;
  config.width = options.width;
  config.height = options.height;
  config.fps = options.fps;
  config.quality = quality;
  config.fd = pending.Fd();
  // Set for both forms. The encoder uses whichever one fits the container.
  config.folder = pending.TemporaryPath() + "/";
  base::Result<std::unique_ptr<showexport::Encoder>> started = showexport::Encoder::Start(config);
  if (!started.ok()) return Fail(kCommand, started.error());
  std::unique_ptr<showexport::Encoder> encoder = std::move(started.value());

  // Ctrl-C and the usual termination signals stop the export between frames.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Installed only once the output and the encoder exist, so an interrupt always ends in the
  // cleanup below.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal_number, &action, nullptr);

  // Goes to standard output, while progress goes to standard error, so the seed can be captured on
  // its own.
  std::cout << "seed " << options.seed << "\n" << std::flush;
  ProgressReport report;
  const base::Status rendered = exporter.Run(
      *encoder, [&report](const showexport::ExportProgress& p) { report.Show(p); }, interrupted);
  report.End();
  // Finish is called only when rendering succeeded. Otherwise the short-circuit skips it and the
  // encoder is aborted.
  const bool finished = rendered.ok() && encoder->Finish();
  if (!finished) {
    // A render error wins. An empty one means rendering succeeded and Finish failed, so the
    // encoder's own error is reported.
    std::string error = rendered.error();
    if (error.empty()) error = "the encoder failed: " + encoder->Error();
    encoder->Abort();
    pending.Discard();
    // An interrupt is named as the cause, whatever error it produced.
    return Fail(kCommand, interrupted.load() ? "interrupted; " + output + " not written"
                                             : error + "; " + output + " not written");
  }
  // The encoder is destroyed before Commit, so it is done with the output before the file is
  // synced, closed and renamed.
  encoder.reset();
  if (const base::Status committed = pending.Commit(); !committed.ok())
    return Fail(kCommand, committed.error());

  const int64_t frames = exporter.FramesWritten();
  const double seconds = report.ElapsedMs() / 1000.0;
  // Video length comes from frames and fps. For example, 900 frames at 30 fps is 30 s; rendered in
  // 10 s, that is 3.0x real time.
  const double length = static_cast<double>(frames) / options.fps;
  std::printf(
      "wrote %s: %s, %dx%d, %lld frames at %d fps (%s), %zu slides, in %.1f s (%.1fx real time)\n",
      output.c_str(), format->description.c_str(), options.width, options.height,
      static_cast<long long>(frames), options.fps,
      Clock(static_cast<int64_t>(length * 1000)).c_str(), exporter.Plan().size(), seconds,
      seconds > 0 ? length / seconds : 0.0);
  return 0;
}

}  // namespace saverpack
