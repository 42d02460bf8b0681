#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// Monitor `index` (0 the primary one) in the desktop's coordinates; 1024 x 768 at 0,0 when
// there is no such monitor.
QRect ScreenGeometry(int index);

// The same monitor's size in device pixels: what a slide is composed at, so that a scaled
// (HiDPI) screen shows it pixel for pixel.
QSize ScreenPixelSize(int index);

}  // namespace platform
