#pragma once

#include <string>

namespace slideshow {

enum class ItemKind { kPicture, kGif, kFlash, kVideo };

// The kind of a slide by its file extension (with its dot, any letter case).
ItemKind KindOfExtension(const std::string& ext);

}  // namespace slideshow
