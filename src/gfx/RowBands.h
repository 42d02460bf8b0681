#pragma once

#include <cstddef>
#include <functional>

namespace gfx {

// Whole-frame pixel loops split in bands of rows over a small fixed pool of threads: at 4K
// and above one core cannot blend or stretch a frame within a 9 ms frame, two can.
//
// ForEachRowBand runs fn(first_row, end_row) over every row of 0..rows exactly once, each
// band on its own thread (the caller takes the first), and returns when all bands are
// done; an exception of any band is rethrown here after the others have finished. Bands
// never share a row, so fn may write its rows without locks, and everything a band wrote
// is visible to the caller on return. Work below MinBandPixels (rows x pixels_per_row),
// a single band, or a pool already in use by another thread (or by a band itself) runs
// on the caller alone, in one piece: the split never changes what fn computes per row.
// Any thread.
void ForEachRowBand(int rows, size_t pixels_per_row, const std::function<void(int, int)>& fn);

// Bands per split (1 .. kMaxRowBands); by default the processor count, at most
// kMaxRowBands, or SLIDESAVER_ROW_BANDS when set. 1 keeps every loop on its caller.
inline constexpr int kMaxRowBands = 4;
int RowBands();
void SetRowBands(int bands);

// The least work, in pixels, that is worth waking the pool for; tests set 0 to split
// even tiny bitmaps.
size_t MinBandPixels();
void SetMinBandPixels(size_t pixels);

}  // namespace gfx
