#pragma once

#include <QImage>
#include <functional>
#include <string>

#include "base/Result.h"
#include "package/PackageFile.h"

namespace package {

// How a picture file is read: the picture, or why not.
using PictureFileReader = std::function<base::Result<QImage>(const std::string& file)>;

// A picture shown once and not kept (the preview, the banners): `range` of `data` extracted
// to `file`, read with `read`, and the file removed again whatever happened. The picture,
// or an error saying why: no `file` (there is no private temporary folder), the extraction
// failed, or the reader's reason.
base::Result<QImage> ReadExtractedPicture(const PackageFile& data, const EmbeddedRange& range,
                                          const std::string& file, const PictureFileReader& read);

}  // namespace package
