#pragma once

#include <cstdint>

#include <QString>

#include "gfx/Bitmap32.h"
#include "gfx/Rect.h"

namespace slideshow {

// Text style flags of a caption.
enum TextStyleFlags : int32_t {
  kTextUnderline = 1,
  kTextBold = 2,
  kTextItalic = 4,
  kTextStrikeOut = 8,
};

// What DrawTextBlock draws with; FontName empty means "Verdana", FontSize is in points.
struct TextBlockFont {
  QString FontName;
  int FontSize = 12;
  int32_t Style = 0;  // TextStyleFlags
};

// The rectangle the text takes on a target_w x target_h bitmap: as wide as its longest
// line, one line height per line, placed by the anchor code and offsets.
gfx::Rect TextBlockRect(int target_w, int target_h, const QString& text, const TextBlockFont& font,
                        int x, int y, int32_t anchor);

// Draws a caption on target: unless transparent, a box of box_color 5 pixels beyond the
// text rectangle on every side; the text in font_color (colours 0x00BBGGRR, negative =
// system colour), with a black shadow one pixel down and right when asked. multi_line
// draws each line anti-aliased; otherwise the whole text is drawn in one piece, without
// anti-aliasing, clipped to the text rectangle. Line breaks are \r\n, \n or \r; an "&" is
// an ordinary character. Main thread only (it paints with Qt).
void DrawTextBlock(gfx::Bitmap32& target, const QString& text, int32_t font_color,
                   int32_t box_color, const TextBlockFont& font, int x, int y, int32_t anchor,
                   bool transparent, bool multi_line, bool shadow);

}  // namespace slideshow
