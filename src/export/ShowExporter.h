#pragma once

// Plays a saver's show into an encoder: every slide composed by the slideshow's own
// composer, every transition by the engine's own worker, step i shown from i x 9 ms after
// its start, sampled at the output frame rate; the music and enter sounds mixed by the
// show's own playlist logic.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/Encoder.h"
#include "export/ShowPlan.h"
#include "package/PackageFile.h"
#include "package/Settings.h"

namespace showexport {

struct ExportOptions {
  int width = 1920;
  int height = 1080;
  int fps = 30;
  int loops = 1;
  bool skip_movies = false;
  // The Flash player's folder (platform::FlashPlayerDir); empty: movies cannot be played.
  std::string flash_player_dir;
  uint32_t seed = 0;
  // The user's playlist of their own files (the stored settings' choice), if any.
  std::vector<std::string> custom_playlist;
};

struct ExportProgress {
  int slide = 0;  // 1-based, of `slides`
  int slides = 0;
  int64_t shown_ms = 0;
  int64_t total_ms = 0;
};

// The slides that are Flash movies, by label ("slide 3 (.swf)"), which an export can play
// only with the Flash player.
std::vector<std::string> FlashMovieLabels(const package::PackageFile& package);

// Main thread, with a Qt GUI application (text and pictures) and the run's temporary
// folder. `settings` are the effective ones (package defaults, or the user's over them).
class ShowExporter {
 public:
  ShowExporter(const package::PackageFile& package, const package::SaverSettings& settings,
               const ExportOptions& options);

  const std::vector<PlannedSlide>& Plan() const { return plan_; }
  int64_t LengthMs() const { return PlannedLengthMs(plan_); }

  // Renders the whole show into `encoder` (not finished: the caller ends it). An error when
  // composing or encoding failed, or when `cancel` became true.
  base::Status Run(Encoder& encoder, const std::function<void(const ExportProgress&)>& progress,
                   const std::atomic<bool>& cancel);

  // Frames written by Run.
  int64_t FramesWritten() const { return next_frame_; }

 private:
  class Session;

  package::PackageFile package_;
  package::SaverSettings settings_;
  ExportOptions options_;
  std::vector<PlannedSlide> plan_;
  int64_t next_frame_ = 0;
};

}  // namespace showexport
