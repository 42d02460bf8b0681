#include "platform/FlashControl.h"

namespace platform {

std::unique_ptr<FlashControl> CreateFlashControl(QWidget*) { return nullptr; }

}  // namespace platform
