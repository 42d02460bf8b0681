#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace platform {

// A Flash movie player shown in a panel. No player backend exists on this platform yet,
// so CreateFlashControl returns none and packages that need one cannot start.
class FlashControl {
 public:
  virtual ~FlashControl() = default;
  virtual void SetMovie(const QString& path) = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetMenu(bool enabled) = 0;
};

std::unique_ptr<FlashControl> CreateFlashControl(QWidget* parent);

}  // namespace platform
