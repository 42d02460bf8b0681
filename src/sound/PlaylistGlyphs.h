#pragma once

#include <QIcon>

namespace sound {

// The editor's 16 x 16 button pictures; Qt derives their grey disabled look.
QIcon UpArrowGlyph();
QIcon DownArrowGlyph();
QIcon PlayGlyph();
QIcon StopGlyph();

}  // namespace sound
