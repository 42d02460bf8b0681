#pragma once

#include <cstdint>
#include <string>

#include "base/Result.h"
#include "package/format/EmbeddedRanges.h"

namespace package {

// Writes `dest_file` from the byte range of `source_file` that starts at `offset`.
//
// compressed: the range is `packed_size` bytes holding one zlib stream; it is inflated as a
//   stream in bounded memory and the output stops after `size` bytes (a shorter stream
//   gives what it holds). Damaged or truncated data is a failure.
// plain: the range is `size` bytes copied through one 512 KiB buffer; `size` 0 means the
//   rest of the source file.
//
// The output goes to a fresh temporary name beside `dest_file` and is renamed over it only
// when everything was written, so a failure leaves an older file of that name as it was,
// and a link planted at the name is replaced, never followed.
//
// An error on any failure says why.
base::Status ExtractEmbeddedFile(const std::string& source_file, const std::string& dest_file,
                                 bool compressed, int64_t offset, int64_t packed_size,
                                 int64_t size);

// The same for a range of the package read from `source_file`, for the run-time: an item
// whose extracted size would pass ExtractionLimit(range) is refused before anything is
// written, so a small stream that claims gigabytes cannot fill the disk.
base::Status ExtractEmbeddedRange(const std::string& source_file, const EmbeddedRange& range,
                                  const std::string& dest_file);

// The most bytes a picture may be extracted to: twice what the picture decoders may decode
// (Qt's image allocation limit, QT_IMAGEIO_MAXALLOC), since no format read here stores a
// pixel in more than twice the bytes it decodes to. Without a decoder limit, the media
// limit.
int64_t PictureExtractionLimit();
// The most bytes a sound, clip or movie may be extracted to: SLIDESAVER_MAX_MEDIA_MB
// mebibytes when that is a whole number above 0, else kDefaultMediaLimitMb.
int64_t MediaExtractionLimit();
inline constexpr int64_t kDefaultMediaLimitMb = 1024;
// The limit for the range's kind: pictures for the preview, banners, logo, background,
// masks and slide items whose extension names a picture format; media for the rest.
int64_t ExtractionLimit(const EmbeddedRange& range);

// Bytes of the buffer plain copies go through.
inline constexpr int64_t kCopyBufferSize = 0x80000;

}  // namespace package
