// saverpack render-effect --effect N --size WxH [--steps S] [--from IMAGE] [--to IMAGE] -o DIR
//
// Plays one transition effect with the engine's own worker on an off-screen canvas and
// writes the canvas after every frame (DIR/frame-0001.png, ...) and after the final copy
// (DIR/final.png), so an effect can be looked at frame by frame.

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/BitmapImage.h"
#include "gfx/RecordingCanvas.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/RenderEffect.h"
#include "trans/Catalogue.h"
#include "trans/Engine.h"
#include "trans/Random.h"
#include "trans/Synchronizer.h"
#include "trans/TransThread.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "render-effect";

namespace fs = std::filesystem;

constexpr int kMaxSide = 8192;
constexpr int kMaxSteps = 100000;

// The built-in "before" picture: a blue gradient with circles.
gfx::Bitmap32 BuiltInFrom(int w, int h) {
  gfx::Bitmap32 b(w, h);
  QImage view = gfx::ImageView(b);
  QPainter p(&view);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, w, h);
  gradient.setColorAt(0, QColor(10, 30, 120));
  gradient.setColorAt(1, QColor(90, 170, 255));
  p.fillRect(0, 0, w, h, gradient);
  p.setPen(QPen(QColor(255, 255, 255, 200), std::max(1, w / 200)));
  p.setBrush(QColor(255, 255, 255, 60));
  const int r = std::max(2, std::min(w, h) / 8);
  for (int i = 0; i < 6; ++i) {
    const int cx = w * (i + 1) / 7;
    const int cy = h / 2 + ((i % 2) ? r : -r);
    p.drawEllipse(QPoint(cx, cy), r, r);
  }
  p.end();
  b.ResetAlpha();
  return b;
}

// The built-in "after" picture: an orange checkerboard with a caption.
gfx::Bitmap32 BuiltInTo(int w, int h) {
  gfx::Bitmap32 b(w, h);
  QImage view = gfx::ImageView(b);
  QPainter p(&view);
  const int cell = std::max(2, std::min(w, h) / 8);
  for (int y = 0; y < h; y += cell)
    for (int x = 0; x < w; x += cell)
      p.fillRect(x, y, cell, cell,
                 ((x / cell + y / cell) % 2) ? QColor(255, 140, 0) : QColor(120, 50, 0));
  QFont font("DejaVu Sans");
  font.setPixelSize(std::max(6, h / 6));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, "NEW");
  p.end();
  b.ResetAlpha();
  return b;
}

// Loads a picture and fits it to w x h (stretched when its size differs).
bool LoadPicture(const std::string& path, int w, int h, gfx::Bitmap32& out) {
  gfx::Bitmap32 loaded;
  if (const base::Status read = gfx::LoadBitmapFile(loaded, QString::fromStdString(path));
      !read.ok()) {
    std::cerr << "saverpack render-effect: cannot read " << path << ": " << read.error() << "\n";
    return false;
  }
  if (loaded.Width() == w && loaded.Height() == h) {
    out = std::move(loaded);
    return true;
  }
  out.SetSize(w, h);
  loaded.SetDrawMode(gfx::DrawMode::kOpaque);
  loaded.SetFilter(gfx::StretchFilter::kLinear);
  out.DrawStretched(out.BoundsRect(), loaded);
  return true;
}

bool WritePng(const gfx::Bitmap32& image, const fs::path& file) {
  if (gfx::ToImage(image).save(QString::fromStdString(file.string()), "PNG")) return true;
  std::cerr << "saverpack render-effect: cannot write " << file.string() << "\n";
  return false;
}

// Whether any copy since the last check reached the canvas; one clipped away entirely
// changed no pixel.
bool DrewSomething(const gfx::RecordingCanvas& canvas) {
  const gfx::Rect bounds{0, 0, canvas.Width(), canvas.Height()};
  for (const gfx::RecordingCanvas::Copy& copy : canvas.Copies()) {
    if (!gfx::Intersect(copy.dst, bounds).IsEmpty() && !copy.src.IsEmpty()) return true;
  }
  return false;
}

}  // namespace

int RunRenderEffect(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv),
                                    {"--effect", "--size", "--steps", "--from", "--to", "-o"}, {});
  if (!args.error.empty()) return Fail(kCommand, args.error, kExitUsage);
  if (!args.positional.empty())
    return Fail(kCommand, "unexpected argument " + args.positional.front(), kExitUsage);
  for (const char* needed : {"--effect", "--size", "-o"})
    if (!args.values.count(needed))
      return Fail(kCommand, std::string(needed) + " is required", kExitUsage);

  const auto effect = ParseWholeNumber(args.values.at("--effect"));
  if (!effect) return Fail(kCommand, "--effect needs a whole number", kExitUsage);
  int w = 0, h = 0;
  if (!ParseSize(args.values.at("--size"), kMaxSide, w, h))
    return Fail(kCommand, "--size needs WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide),
                kExitUsage);
  int steps = trans::TransitionStepsFor(w, 4);
  if (args.values.count("--steps")) {
    const auto s = ParseWholeNumber(args.values.at("--steps"));
    if (!s || *s < 1 || *s > kMaxSteps)
      return Fail(kCommand, "--steps needs a number from 1 to " + std::to_string(kMaxSteps),
                  kExitUsage);
    steps = *s;
  }
  if (steps < 1) steps = 1;
  const fs::path dir = args.values.at("-o");

  // Pictures and text need a GUI application, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  gfx::Bitmap32 from, to;
  if (args.values.count("--from")) {
    if (!LoadPicture(args.values.at("--from"), w, h, from)) return kExitFailure;
  } else {
    from = BuiltInFrom(w, h);
  }
  if (args.values.count("--to")) {
    if (!LoadPicture(args.values.at("--to"), w, h, to)) return kExitFailure;
  } else {
    to = BuiltInTo(w, h);
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    return Fail(kCommand, "cannot create " + dir.string() + ": " + ec.message());
  }

  // The worker's own body on this thread: every copy lands on the canvas at once, and
  // the hook sees each frame finished before the next begins.
  trans::Randomize();
  trans::DirectSynchronizer sync;
  trans::Engine engine(sync);
  engine.PrepareDirectRun(steps);
  gfx::RecordingCanvas canvas(from);
  trans::TTransThread worker(engine, *effect, canvas, to, 0);

  // Only frames on which the effect drew something were shown, so only those are written.
  int frames = 0;
  bool in_frame = false;
  bool write_ok = true;
  auto write_frame = [&] {
    ++frames;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frames);
    write_ok = WritePng(canvas.Image(), dir / name) && write_ok;
    // A failed write stops the effect: there is no point drawing frames nobody keeps.
    if (!write_ok) engine.SetTransitionAbort(true);
  };
  worker.FrameHook = [&](trans::TTransThread::Event event) {
    if (in_frame && DrewSomething(canvas)) write_frame();  // the previous frame is complete
    canvas.ClearCopies();
    in_frame = event == trans::TTransThread::Event::kFrameBegin;
  };
  worker.Execute();
  if (!write_ok) return kExitFailure;
  if (!WritePng(canvas.Image(), dir / "final.png")) return kExitFailure;

  const trans::CatalogueEntry* entry = trans::FindEffect(worker.Effect);
  std::cout << "effect " << worker.Effect << " \"" << (entry ? entry->name : "none") << "\" at "
            << w << "x" << h << ", " << steps << " steps: " << frames << " frames in "
            << dir.string() << "\n";
  return 0;
}

}  // namespace saverpack
