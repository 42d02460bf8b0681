#pragma once

#include <QImage>
#include <optional>
#include <string>

namespace slideshow {

// The preview picture of the package at the end of the file `package_path`, for the small
// preview window, extracted to the run's temporary folder and read whole (the file is gone
// afterwards). None when the file holds no readable package or the package has no preview
// picture: the preview then stays black, and nothing is said. A preview picture that
// cannot be extracted or read is none as well, and one line on standard error says why.
std::optional<QImage> LoadPreviewPicture(const std::string& package_path);

}  // namespace slideshow
