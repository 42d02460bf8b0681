#pragma once

#include <QFrame>
#include <functional>
#include <memory>

#include "gfx/Bitmap32.h"

class QTimer;

namespace display {
class DisplayWidget;
}
namespace trans {
class Engine;
class QtSynchronizer;
}  // namespace trans

namespace config {

// The configuration box's live effect preview: a lowered frame (`Panel3`) around a
// 119 x 95 display (`ImgPreviewTrans`) on which the real transition engine plays the
// effect chosen in the effect list, alternating between two pictures. A click only marks
// the preview as pending and stops the one running; the timer `tmrPreviewTrans` starts
// the next one once the engine is idle, so quick clicks never wait for a worker and only
// the last one plays. Main thread only.
class EffectPreview : public QFrame {
  Q_OBJECT

 public:
  // `selected_effect` gives the effect number (1..120) of the list's selected item, or 0
  // when none is selected.
  EffectPreview(std::function<int()> selected_effect, QWidget* parent = nullptr);
  ~EffectPreview() override;

  // Shows the sunset picture and starts the timer.
  void Start();
  // Stops the timer and the running preview, and waits for the worker to end (running its
  // copies meanwhile), so nothing is left drawing on this widget.
  void Stop();

  // The effect list's selection changed or an item was clicked.
  void lbEffectsClick();
  // The timer's tick: starts the pending preview when the engine is idle.
  void tmrPreviewTransTimer();

  bool PreviewPending() const { return PreviewPending_; }
  // The effect number the last preview started with (0 before the first).
  int LastStartedEffect() const { return last_started_effect_; }
  int StartedCount() const { return started_count_; }
  display::DisplayWidget* Image() const { return ImgPreviewTrans; }
  trans::Engine& TransitionEngine() const { return *engine_; }
  QTimer* Timer() const { return tmrPreviewTrans; }
  const gfx::Bitmap32& Picture1() const { return ImgPT1; }
  const gfx::Bitmap32& Picture2() const { return ImgPT2; }

  static constexpr int kIntervalMs = 200;
  static constexpr int kFrameDelayMs = 10;
  static constexpr int kSteps = 32;

 private:
  std::function<int()> selected_effect_;
  display::DisplayWidget* ImgPreviewTrans = nullptr;
  QTimer* tmrPreviewTrans = nullptr;
  std::unique_ptr<trans::QtSynchronizer> sync_;
  std::unique_ptr<trans::Engine> engine_;  // after sync_: ends before it
  gfx::Bitmap32 ImgPT1;                    // painted on the first Start, not for every run mode
  gfx::Bitmap32 ImgPT2;
  bool PreviewPending_ = false;
  bool PreviewToggle = false;
  int started_count_ = 0;
  int last_started_effect_ = 0;
};

}  // namespace config
