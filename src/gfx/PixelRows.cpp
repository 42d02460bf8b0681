#include "gfx/PixelRows.h"

#include <atomic>
#include <cstdlib>

namespace gfx {

namespace {

std::atomic<bool>& VectorFlag() {
  static std::atomic<bool> flag{std::getenv("SLIDESAVER_SCALAR_PIXELS") == nullptr};
  return flag;
}

}  // namespace

bool VectorPixelsEnabled() { return VectorFlag().load(std::memory_order_relaxed); }
void SetVectorPixelsEnabled(bool on) { VectorFlag().store(on, std::memory_order_relaxed); }

void BlendRowScalar(Pixel* dst, const Pixel* src, size_t n, uint32_t master) {
  for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(src[i], dst[i], master);
}

void BlendRow(Pixel* dst, const Pixel* src, size_t n, uint32_t master) {
  BlendRowScalar(dst, src, n, master);
}

}  // namespace gfx
