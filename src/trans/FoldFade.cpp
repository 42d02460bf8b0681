#include "trans/FoldFade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "trans/Rounding.h"

namespace trans {

std::vector<uint8_t> FadeRamp(int n) {
  std::vector<uint8_t> ramp(std::max(n, 0), 255);
  if (n < 2) return ramp;  // nothing to divide by: one opaque pixel
  for (int i = 0; i < n; ++i) {
    ramp[i] = static_cast<uint8_t>(std::ceil((n - 1 - i) * 255.0 / (n - 1)));
  }
  return ramp;
}

void TFoldFade::Init(int x, int y, int size_x, int size_y, int steps, double step_x, double step_y,
                     const gfx::Bitmap32& bitmap, int kind) {
  TFold::Init(x, y, size_x, size_y, steps, step_x, step_y, bitmap);
  Kind = kind;
  band_origin_ = gfx::Point{};
  const int bw = std::abs(size_x), bh = std::abs(size_y);
  Band.SetSize(bw, bh);
  Band.SetDrawMode(gfx::DrawMode::kBlend);

  const bool across = kind == 1 || kind == 2;  // ramp runs along x
  std::vector<uint8_t> ramp = FadeRamp(across ? bw : bh);
  if (kind == 2 || kind == 4) std::reverse(ramp.begin(), ramp.end());
  ramp_.resize(ramp.size());
  for (size_t i = 0; i < ramp.size(); ++i) ramp_[i] = uint32_t(ramp[i]) << 24;
}

bool TFoldFade::Step() {
  if (StepsLeft <= 0) return false;
  const double x1 = std::min(X, X + SizeX), x2 = std::max(X, X + SizeX);
  const double y1 = std::min(Y, Y + SizeY), y2 = std::max(Y, Y + SizeY);
  const bool visible = OnFrame();
  const bool more = TFold::Step();  // the rectangle on the frame, then the move
  if (!visible) return more;
  // The band bitmap is placed by its opaque side, so that side meets the hard band even
  // when rounding makes the rectangle a pixel wider or narrower than the band.
  band_origin_ = gfx::Point{Kind == 2 ? Round(x2) - Band.Width() : Round(x1),
                            Kind == 4 ? Round(y2) - Band.Height() : Round(y1)};

  // The part of the band that both lies on the frame and fits the band bitmap; the
  // rounded rectangle can be a pixel wider than the band.
  const gfx::Rect fill = gfx::Intersect(
      DestRect, gfx::MakeRect(band_origin_.X, band_origin_.Y, band_origin_.X + Band.Width(),
                              band_origin_.Y + Band.Height()));
  if (fill.IsEmpty()) return more;
  const bool across = Kind == 1 || Kind == 2;
  const int bx = fill.Left - band_origin_.X;
  const int n = fill.Width();
  for (int fy = fill.Top; fy < fill.Bottom; ++fy) {
    const int by = fy - band_origin_.Y;
    const gfx::Pixel* src = Bitmap->Row(fy) + fill.Left;
    gfx::Pixel* dst = Band.Row(by) + bx;
    if (across) {
      const uint32_t* alpha = ramp_.data() + bx;
      for (int i = 0; i < n; ++i) dst[i] = (src[i] & 0x00FFFFFFu) | alpha[i];
    } else {
      const uint32_t alpha = ramp_[by];
      for (int i = 0; i < n; ++i) dst[i] = (src[i] & 0x00FFFFFFu) | alpha;
    }
  }
  return more;
}

}  // namespace trans
