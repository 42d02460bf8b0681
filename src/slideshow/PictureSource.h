#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>

namespace slideshow {

// Loads a picture file, choosing the decoder by the file's extension; nullopt when the
// file is missing, truncated or of a type no decoder knows. Injected so the backdrop and
// logo use whatever loader the program runs with (and tests can count loads).
using PictureLoadFn = std::function<std::optional<QImage>(const std::string& path)>;

// Why a picture a loader refused is left out, for messages.
inline constexpr const char* kUnreadablePicture =
    "the picture cannot be read (damaged, cut short, too large or of an unknown format)";

// Qt's image readers, format chosen by the extension first and by the content after.
std::optional<QImage> LoadPictureWithQt(const std::string& path);

}  // namespace slideshow
