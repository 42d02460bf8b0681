#include "trans/UnfoldBands.h"

#include <algorithm>

#include "trans/Rounding.h"

namespace trans {

namespace {

// Frame size and step count with the derived sizes every table below uses. Real
// quotients are kept as doubles and only rounded where a band takes them as an integer.
struct Frame {
  Frame(int width, int height, int steps)
      : W(width), H(height), S(steps), w(width), h(height), s(steps) {}

  int W, H, S;
  double w, h, s;
  int hw = W / 2;
  int hh = H / 2;
  int u = Ceil(w / s);
  int v = Ceil(h / s);
};

class BandList {
 public:
  explicit BandList(std::vector<UnfoldBand>& out) : out_(out) {}
  void Add(int x, int y, int size_x, int size_y, double step_x, double step_y, int steps) {
    out_.push_back(UnfoldBand{x, y, size_x, size_y, step_x, step_y, steps});
  }

 private:
  std::vector<UnfoldBand>& out_;
};

// Effects 23..42: wipes, two-band wipes, quarter boxes and staggered bands.
void AddUnfoldBands(int effect, const Frame& f, BandList& b) {
  const int W = f.W, H = f.H, S = f.S, hw = f.hw, hh = f.hh, u = f.u, v = f.v;
  const double w = f.w, h = f.h, s = f.s;
  switch (effect) {
    case 23:
      b.Add(0, 0, u, H, w / s, 0, S);
      break;
    case 24:
      b.Add(W, 0, -u, H, -w / s, 0, S + 1);
      break;
    case 25:
      b.Add(0, 0, W, v, 0, h / s, S);
      break;
    case 26:
      b.Add(0, H, W, -v, 0, -h / s, S + 1);
      break;
    // 27..30: an L of a full-height and a full-width band, both moving diagonally.
    case 27:
      b.Add(0, -H, u, H, w / s, h / s, S);
      b.Add(-W, 0, W + u, v, w / s, h / s, S);
      break;
    case 28:
      b.Add(W, -H, -u, H, -w / s, h / s, S + 1);
      b.Add(2 * W, 0, -W - u, v, -w / s, h / s, S + 1);
      break;
    case 29:
      b.Add(W, 2 * H, -u, -H, -w / s, -h / s, S + 1);
      b.Add(2 * W, H, -W - u, -v, -w / s, -h / s, S + 1);
      break;
    case 30:
      b.Add(0, 2 * H, u, -H, w / s, -h / s, S + 1);
      b.Add(-W, H, W + u, -v, w / s, -h / s, S + 1);
      break;
    case 31: {
      const int c = Ceil(w / (2 * s));
      b.Add(0, 0, c, H, w / (2 * s), 0, S);
      b.Add(W, 0, -c, H, -w / (2 * s), 0, S + 1);
      break;
    }
    case 32: {
      const int c = Ceil(w / s / 2);
      b.Add(hw, 0, c, H, w / s / 2, 0, S);
      b.Add(hw, 0, -c, H, -w / s / 2, 0, S + 1);
      break;
    }
    case 33: {
      const double dx = w / 2 / s, dy = h / 2 / s;
      b.Add(-hw, -hh, hw, hh, dx, dy, S + 1);
      b.Add(W + hw, H + hh, -hw, -hh, -dx, -dy, S + 1);
      b.Add(W + hw, -hh, -hw, hh, -dx, dy, S + 2);
      b.Add(-hw, H + hh, hw, -hh, dx, -dy, S + 2);
      break;
    }
    case 34: {
      // Each quarter wiped by a band turning round the centre.
      const int thin_x = Ceil(w / s / 2), thin_y = Ceil(h / s / 2);
      const int half_w = Ceil(w / 2), half_h = Ceil(h / 2);
      b.Add(0, 0, thin_x, half_h, w / 2 / s, 0, S + 1);
      b.Add(hw, 0, half_w, thin_y, 0, h / 2 / s, S + 1);
      b.Add(W, hh, thin_x, half_h, -w / 2 / s, 0, S + 1);
      b.Add(0, H, half_w, thin_y, 0, -h / 2 / s, S + 1);
      break;
    }
    case 35:
      for (int k = 1; k <= 10; ++k) {
        const int x = Round(W * (k - 1) / 10.0);
        if (k % 2 == 1) {
          b.Add(x, 0, Ceil(w / 10), v, 0, h / s, S);
        } else {
          b.Add(x, H, Ceil(w / 10), -v, 0, -h / s, S + 1);
        }
      }
      break;
    case 36:
      // Column k starts k - 1 half frames higher and plays as many more steps.
      for (int k = 1; k <= 10; ++k) {
        b.Add(Round(W * (k - 1) / 10.0), Round(-H * (k - 1) / 2.0), Ceil(w / 10), v, 0, h / s,
              (k - 1) * (S / 2) + S);
      }
      break;
    case 37:
      for (int k = 1; k <= 10; ++k) {
        const int y = Round(H * (k - 1) / 10.0);
        if (k % 2 == 1) {
          b.Add(0, y, u, Ceil(h / 10), w / s, 0, S);
        } else {
          b.Add(W, y, -u, Ceil(h / 10), -w / s, 0, S + 1);
        }
      }
      break;
    case 38:
      for (int k = 1; k <= 10; ++k) {
        b.Add(Round(-W * (k - 1) / 2.0), Round(H * (k - 1) / 10.0), u, Ceil(h / 10), w / s, 0,
              (k - 1) * (S / 2) + S);
      }
      break;
    case 39:
      b.Add(0, 0, hw, v, 0, h / s, S);
      b.Add(hw, H, W, -v, 0, -h / s, S + 1);
      break;
    case 40:
      b.Add(0, 0, u, hh, w / s, 0, S);
      b.Add(W, hh, -u, H, -w / s, 0, S + 1);
      break;
    case 41:
      // Row k's left band starts k quarter widths out and meets the right band a = 11 - k
      // 0.1 k of the width short of the right edge; the band a = 1 runs below the frame.
      for (int k = 0; k <= 9; ++k) {
        b.Add(Round(-0.25 * w * k), H * k / 10, Ceil(w / s + 1), Ceil(h / 10), w / s, 0,
              Round(s + 0.15 * s * k));
      }
      for (int a = 1; a <= 10; ++a) {
        b.Add(Round(w + 0.25 * w * (a - 1)), H * (11 - a) / 10, -Ceil(w / s + 1), Ceil(h / 10),
              -w / s, 0, Round(s + 0.15 * s * (a - 1)));
      }
      break;
    case 42:
      for (int k = 0; k <= 9; ++k) {
        b.Add(W * k / 10, Round(-0.25 * h * k), Ceil(w / 10), Ceil(h / s + 1), 0, h / s,
              Round(s + 0.15 * s * k));
      }
      for (int a = 1; a <= 10; ++a) {
        b.Add(W * (11 - a) / 10, Round(h + 0.25 * h * (a - 1)), Ceil(w / 10), -v, 0, -h / s,
              Round(s + 0.15 * s * (a - 1)));
      }
      break;
    default:
      break;
  }
}

// Effects 47..56: 32 rows (columns); the odd ones wipe during the first S steps, the even
// ones start a whole frame further out and wipe during the second S steps (47..50,
// 52..55) or at the same time from the other side (51, 56).
void AddAlternatingBands(int effect, const Frame& f, BandList& b) {
  const int W = f.W, H = f.H, S = f.S, u = f.u, v = f.v;
  const double w = f.w, h = f.h, s = f.s;
  const int h32 = Ceil(h / 32), w32 = Ceil(w / 32);
  for (int n = 1; n <= 32; ++n) {
    const bool odd = n % 2 == 1;
    const int Y = (n - 1) * h32, X = (n - 1) * w32;
    // From the left, from the right, and the same two a frame further out.
    auto from_left = [&](int x0, int steps) { b.Add(x0, Y, u, h32, w / s, 0, steps); };
    auto from_right = [&](int x0, int steps) { b.Add(x0, Y, -u, h32, -w / s, 0, steps); };
    auto from_top = [&](int y0, int steps) { b.Add(X, y0, w32, v, 0, h / s, steps); };
    auto from_bottom = [&](int y0, int steps) { b.Add(X, y0, w32, -v, 0, -h / s, steps); };
    switch (effect) {
      case 47:
        odd ? from_left(0, S) : from_left(-W, 2 * S);
        break;
      case 48:
        odd ? from_right(W, S + 1) : from_right(2 * W, 2 * S + 1);
        break;
      case 49:
        odd ? from_left(0, S) : from_right(2 * W, 2 * S + 1);
        break;
      case 50:
        odd ? from_right(W, S + 1) : from_left(-W, 2 * S);
        break;
      case 51:
        odd ? from_left(0, S) : from_right(W, S + 1);
        break;
      case 52:
        odd ? from_top(0, S) : from_top(-H, 2 * S);
        break;
      case 53:
        odd ? from_bottom(H, S + 1) : from_bottom(2 * H, 2 * S + 1);
        break;
      case 54:
        odd ? from_top(0, S) : from_bottom(2 * H, 2 * S + 1);
        break;
      case 55:
        odd ? from_bottom(H, S + 1) : from_top(-H, 2 * S);
        break;
      case 56:
        odd ? from_top(0, S) : from_bottom(H, S + 1);
        break;
      default:
        return;
    }
  }
}

// Effects 43..46 and 57..64: half-cell lines, the serpentine sweep and the interlaced
// download, each on its own step count.
void AddLineBands(int effect, const Frame& f, BandList& b) {
  const int W = f.W, H = f.H, S = f.S;
  const double w = f.w, h = f.h;
  if (effect >= 47 && effect <= 56) {
    AddAlternatingBands(effect, f, b);
    return;
  }
  if (effect >= 61 && effect <= 62) {
    // Band k waits outside the frame for (k - 1) T steps, then wipes its column (row).
    const int T = UnfoldSweepSteps(S);
    const double t = T;
    for (int k = 1; k <= 10; ++k) {
      const bool odd = k % 2 == 1;
      if (effect == 61) {
        const int x = Round(W * (k - 1) / 10.0);
        if (odd) {
          b.Add(x, -(k - 1) * H, Ceil(w / 10), Ceil(h / t), 0, h / t, k * T);
        } else {
          b.Add(x, k * H, Ceil(w / 10), -Ceil(h / t), 0, -h / t, k * T + 1);
        }
      } else {
        const int y = Round(H * (k - 1) / 10.0);
        if (odd) {
          b.Add(-(k - 1) * W, y, Ceil(w / t), Ceil(h / 10), w / t, 0, k * T);
        } else {
          b.Add(k * W, y, -Ceil(w / t), Ceil(h / 10), -w / t, 0, k * T + 1);
        }
      }
    }
    return;
  }
  if (effect >= 63 && effect <= 64) {
    // Pass p paints slice p of every cell while it crosses the frame.
    const int K = UnfoldDownloadSteps(H, S);
    const double k = K;
    for (int p = 1; p <= 4; ++p) {
      if (effect == 63) {
        const int c = Ceil(w / k / 4);
        b.Add((p - 1) * c - (p - 1) * W, 0, c, H, w / k, 0, p * K);
      } else {
        const int c = Ceil(h / k / 4);
        b.Add(0, (p - 1) * c - (p - 1) * H, W, c, 0, h / k, p * K);
      }
    }
    return;
  }

  // Half-cell lines: a first band paints the first half of every cell, a return band
  // (one pixel thicker, 2L steps, starting a frame beyond the far edge) the second half.
  const bool by_width = effect == 43 || effect == 45;
  const int L = by_width ? UnfoldLinesWidthSteps(W, S) : UnfoldLinesHeightSteps(H, S);
  const double l = L;
  const int cx = Ceil(w / l / 2), cy = Ceil(h / l / 2);
  const int cx1 = Ceil(w / l / 2 + 1), cy1 = Ceil(h / l / 2 + 1);
  switch (effect) {
    case 43:
      b.Add(0, 0, cx, H, w / l, 0, L);
      b.Add(W, 0, -cx, H, -w / l, 0, L);
      break;
    case 44:
      b.Add(0, 0, W, cy, 0, h / l, L);
      b.Add(0, H, W, -cy, 0, -h / l, L);
      break;
    case 45:
      b.Add(0, 0, cx, H, w / l, 0, L);
      b.Add(2 * W, 0, -cx1, H, -w / l, 0, 2 * L);
      break;
    case 46:
      b.Add(0, 0, W, cy, 0, h / l, L);
      b.Add(0, 2 * H, W, -cy1, 0, -h / l, 2 * L);
      break;
    // 57..60: a grid of vertical and horizontal lines; the first-pass bands that start at
    // the right or bottom edge start one pixel inside it.
    case 57:
      b.Add(0, 0, cx, H, w / l, 0, L);
      b.Add(0, H - 1, W, -cy, 0, -h / l, L);
      b.Add(0, -H - 1, W, cy1, 0, h / l, 2 * L);
      b.Add(2 * W, 0, -cx1, H, -w / l, 0, 2 * L);
      break;
    case 58:
      b.Add(0, 0, cx, H, w / l, 0, L);
      b.Add(0, 0, W, cy, 0, h / l, L);
      b.Add(0, 2 * H, W, -cy1, 0, -h / l, 2 * L);
      b.Add(2 * W, 0, -cx1, H, -w / l, 0, 2 * L);
      break;
    case 59:
      b.Add(W - 1, 0, -cx, H, -w / l, 0, L);
      b.Add(0, H - 1, W, -cy, 0, -h / l, L);
      b.Add(0, -H - 1, W, cy1, 0, h / l, 2 * L);
      b.Add(-W - 1, 0, cx1, H, w / l, 0, 2 * L);
      break;
    case 60:
      b.Add(W - 1, 0, -cx, H, -w / l, 0, L);
      b.Add(0, 0, W, cy, 0, h / l, L);
      b.Add(0, 2 * H, W, -cy1, 0, -h / l, 2 * L);
      b.Add(-W - 1, 0, cx1, H, w / l, 0, 2 * L);
      break;
    default:
      break;
  }
}

}  // namespace

int UnfoldLinesWidthSteps(int width, int steps) { return std::max(1, std::min(steps, width / 2)); }

int UnfoldLinesHeightSteps(int height, int steps) {
  return std::max(1, std::min(steps, height / 2));
}

int UnfoldSweepSteps(int steps) { return std::max(4, steps / 3); }

int UnfoldDownloadSteps(int height, int steps) {
  return std::max(1, std::min(steps / 4, height / 4));
}

RectPieces RectMinus(const gfx::Rect& a, const gfx::Rect& b) {
  RectPieces out;
  if (a.IsEmpty()) return out;
  const gfx::Rect o = gfx::Intersect(a, b);
  if (o.IsEmpty()) {
    out.Piece[out.Count++] = a;
    return out;
  }
  const gfx::Rect strips[4] = {{a.Left, a.Top, a.Right, o.Top},
                               {a.Left, o.Bottom, a.Right, a.Bottom},
                               {a.Left, o.Top, o.Left, o.Bottom},
                               {o.Right, o.Top, a.Right, o.Bottom}};
  for (const gfx::Rect& r : strips)
    if (!r.IsEmpty()) out.Piece[out.Count++] = r;
  return out;
}

std::vector<UnfoldBand> UnfoldBands(int index, int width, int height, int steps) {
  std::vector<UnfoldBand> bands;
  if (index < 1 || index > 42) return bands;
  const Frame frame(std::max(0, width), std::max(0, height), std::max(1, steps));
  BandList list(bands);
  const int effect = index + 22;
  if (effect <= 42) {
    AddUnfoldBands(effect, frame, list);
  } else {
    AddLineBands(effect, frame, list);
  }
  return bands;
}

}  // namespace trans
