#pragma once

#include <cstddef>
#include <functional>

namespace gfx {

// Whole-frame pixel loops split in bands of rows over a small fixed pool of threads: at 4K
// and above one core cannot blend or stretch a frame within a 9 ms frame, two can.
//
// ForEachRowBand runs fn(first_row, end_row) over pieces of the rows 0..rows that cover
// every row exactly once, on the caller and the pool's helpers (a few pieces per thread,
// taken from a common counter, so a helper the scheduler wakes late leaves its share to
// the others), and returns when all pieces are done. After a piece throws no further
// piece starts, and the exception is rethrown here once the running ones have finished.
// Pieces never share a row, so fn may write its rows without locks, and everything a piece
// wrote is visible to the caller on return. Work below MinBandPixels (rows x
// pixels_per_row), one band, or a pool in use by another thread (or by a piece itself)
// runs on the caller alone, in one piece: the split never changes what fn computes per
// row. Any thread.
void ForEachRowBand(int rows, size_t pixels_per_row, const std::function<void(int, int)>& fn);

// Threads per split (1 .. kMaxRowBands); by default the processor count, at most
// kMaxRowBands, or SLIDESAVER_ROW_BANDS when set. 1 keeps every loop on its caller.
inline constexpr int kMaxRowBands = 4;
int RowBands();
void SetRowBands(int bands);

// The least work, in pixels, that is worth waking the pool for; tests set 0 to split
// even tiny bitmaps.
size_t MinBandPixels();
void SetMinBandPixels(size_t pixels);

}  // namespace gfx
