#pragma once

#include <string>

#include "package/format/EmbeddedRanges.h"

namespace package {

// How messages name an embedded item for the user: "slide 7 (.JPG)", "mask 2 (.png)",
// "melody 1 (.mid)", "enter sound 3 (.wav)", "logo (.PNG)", "exit banner (.gif)",
// "configuration banner". Tables count from 1, as a person counts the slides of a show.
std::string ItemLabel(const EmbeddedRange& range);

}  // namespace package
