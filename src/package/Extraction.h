#pragma once

#include <cstdint>
#include <string>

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
// Returns false on any failure and, when `error` is given, says why. Callers of the
// run-time ignore the result: they find out when they open the file.
bool ExtractEmbeddedFile(const std::string& source_file, const std::string& dest_file,
                         bool compressed, int64_t offset, int64_t packed_size, int64_t size,
                         std::string* error = nullptr);

// The same for a range of the package read from `source_file`.
bool ExtractEmbeddedRange(const std::string& source_file, const EmbeddedRange& range,
                          const std::string& dest_file, std::string* error = nullptr);

// Bytes of the buffer plain copies go through.
inline constexpr int64_t kCopyBufferSize = 0x80000;

}  // namespace package
