#include "config/EffectPreview.h"

#include <QTimer>

#include "config/PreviewPictures.h"
#include "gfx/DisplayWidget.h"
#include "trans/Engine.h"
#include "trans/QtSynchronizer.h"

namespace config {

EffectPreview::EffectPreview(std::function<int()> selected_effect, QWidget* parent)
    : QFrame(parent), selected_effect_(std::move(selected_effect)) {
  setObjectName(QStringLiteral("Panel3"));
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFixedSize(kPreviewWidth + 2, kPreviewHeight + 2);
  ImgPreviewTrans = new gfx::DisplayWidget(this);
  ImgPreviewTrans->setObjectName(QStringLiteral("ImgPreviewTrans"));
  ImgPreviewTrans->setGeometry(1, 1, kPreviewWidth, kPreviewHeight);
  ImgPreviewTrans->SetBackground(Qt::black);
  tmrPreviewTrans = new QTimer(this);
  tmrPreviewTrans->setObjectName(QStringLiteral("tmrPreviewTrans"));
  tmrPreviewTrans->setInterval(kIntervalMs);
  connect(tmrPreviewTrans, &QTimer::timeout, this, [this] { tmrPreviewTransTimer(); });
  sync_ = std::make_unique<trans::QtSynchronizer>();
}

EffectPreview::~EffectPreview() { Stop(); }

void EffectPreview::Start() {
  if (ImgPT1.Empty()) {
    ImgPT1 = PaintCloudySky();
    ImgPT2 = PaintSunsetOverWater();
  }
  ImgPreviewTrans->Bitmap() = ImgPT2;
  ImgPreviewTrans->Changed();
  tmrPreviewTrans->start();
}

void EffectPreview::Stop() {
  tmrPreviewTrans->stop();
  PreviewPending_ = false;
  if (started_count_ == 0) return;
  // The engine runs one transition per process; only a preview of ours can be running in
  // the configuration box, and its copies need this thread until it has ended.
  trans::TransitionAbort = true;
  trans::WaitForTransitionEnd();
}

void EffectPreview::lbEffectsClick() {
  trans::TransitionAbort = true;
  PreviewPending_ = true;
}

void EffectPreview::tmrPreviewTransTimer() {
  if (trans::TransitionBusy.load() || !PreviewPending_) return;
  const int effect = selected_effect_ ? selected_effect_() : 0;
  if (effect <= 0) return;
  PreviewPending_ = false;
  const gfx::Bitmap32& frame = PreviewToggle ? ImgPT2 : ImgPT1;
  ++started_count_;
  last_started_effect_ = effect;
  trans::StartTransition(*ImgPreviewTrans, frame, effect, kFrameDelayMs, kSteps, nullptr, *sync_);
  PreviewToggle = !PreviewToggle;
}

}  // namespace config
