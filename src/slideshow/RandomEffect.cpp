/*
 * Reads the chosen byte unsigned, so effect numbers run 0-255 and are never negative.
 */
#include "slideshow/RandomEffect.h"

namespace slideshow {

int RandomEffect(const std::string& list, const std::function<int(int)>& random) {
  if (list.empty()) return 0;
  return static_cast<unsigned char>(list[random(static_cast<int>(list.size()))]);
}

}  // namespace slideshow
