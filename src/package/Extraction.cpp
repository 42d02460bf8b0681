/*
 * Copies or inflates one embedded range of a package into a file. Both public entry points go
 * through Extract. It checks the range against the source's size and a byte limit, then writes
 * through an AtomicFile that is committed only after every write succeeded. ExtractEmbeddedRange
 * takes the limit from the range's kind, while ExtractEmbeddedFile uses none. The limits are read
 * on each call from the environment or from Qt's image allocation limit.
 */
#include "package/Extraction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/AtomicFile.h"
#include "package/format/PackageText.h"

namespace package {
namespace {

// Compressed input is read 128 KiB at a time; output goes through a kCopyBufferSize buffer.
constexpr size_t kInflateInputSize = 128 * 1024;

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Owns one descriptor and closes it on every return path of Extract.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `length` bytes at `position`; false on an error or an early end of file.
bool ReadAllAt(int fd, unsigned char* data, size_t length, int64_t position) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, data, length, position);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero read is an early end of file; errno is set to 0 so this is not mistaken for a system
    // error.
    if (got == 0) {
      errno = 0;
      return false;
    }
    data += got;
    length -= static_cast<size_t>(got);
    position += got;
  }
  return true;
}

base::Status Inflate(int source, base::AtomicFile& dest, int64_t offset, int64_t packed_size,
                     int64_t size) {
  // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its own allocator. It
  // also leaves avail_in at 0, so the first loop pass reads input.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return base::Status::Error("cannot start inflating");
  // inflateEnd runs on every return after a successful inflateInit.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end_stream(&stream, inflateEnd);

  std::vector<unsigned char> input(kInflateInputSize);
  std::vector<unsigned char> output(static_cast<size_t>(kCopyBufferSize));
  int64_t position = offset;
  int64_t input_left = packed_size;
  int64_t output_left = size;
  while (output_left > 0) {
    if (stream.avail_in == 0) {
      // All packed_size bytes have been fed, yet neither size bytes nor the stream's end have
      // come.
      if (input_left == 0) return base::Status::Error("the compressed data ends early");
      const size_t chunk =
          static_cast<size_t>(std::min<int64_t>(input_left, static_cast<int64_t>(input.size())));
      if (!ReadAllAt(source, input.data(), chunk, position))
        return base::Status::Error("cannot read the embedded data");
      position += static_cast<int64_t>(chunk);
      input_left -= static_cast<int64_t>(chunk);
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(chunk);
    }
    const size_t room =
        static_cast<size_t>(std::min<int64_t>(output_left, static_cast<int64_t>(output.size())));
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = room - stream.avail_out;
    // Z_BUF_ERROR only means no progress with the buffers given, so it is not counted as damage
    // and the loop feeds more input.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
      return base::Status::Error("the compressed data is damaged");
    if (base::Status written = dest.Write(output.data(), produced); !written.ok()) return written;
    output_left -= static_cast<int64_t>(produced);
    // Example: with size 1000 and a stream that decodes to 600 bytes, the loop ends here after 600
    // bytes without an error.
    if (status == Z_STREAM_END) break;
  }
  return base::Status::Ok();
}

constexpr int64_t kMebibyte = 1024 * 1024;
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// Extensions of the picture formats the picture loader reads.
bool IsPictureExtension(const std::string& ext) {
  std::string lower;
  for (const char c : PackageTextToUtf8(ext)) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static const char* const kPictures[] = {".jpg", ".jpeg", ".jpe",  ".jfif", ".bmp", ".dib", ".png",
                                          ".gif", ".tif",  ".tiff", ".webp", ".ico", ".cur", ".pbm",
                                          ".pgm", ".ppm",  ".xbm",  ".xpm",  ".tga", ".wbmp"};
  for (const char* picture : kPictures) {
    if (lower == picture) return true;
  }
  return false;
}

base::Status Extract(const std::string& source_file, const std::string& dest_file, bool compressed,
                     int64_t offset, int64_t packed_size, int64_t size, int64_t limit) {
  if (dest_file.empty()) return base::Status::Error("no file name to extract to");
  if (offset < 0 || size < 0 || (compressed && packed_size < 0))
    return base::Status::Error("negative position or size");

  FileHandle source(::open(source_file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) return base::Status::Error(SystemError("cannot open", source_file));
  struct stat info {};
  if (fstat(source.get(), &info) != 0)
    return base::Status::Error(SystemError("cannot read", source_file));
  // Example: a 10000-byte file with offset 9000 leaves 1000 available; a plain size of 0 then
  // becomes 1000.
  const int64_t available = info.st_size - offset;
  if (available < 0) return base::Status::Error("the data starts past the end of " + source_file);
  if (compressed) {
    if (packed_size > available)
      return base::Status::Error("the data runs past the end of " + source_file);
  } else {
    // Only plain ranges get their size from the file; a compressed range's size is its output
    // size.
    if (size == 0) size = available;
    if (size > available)
      return base::Status::Error("the data runs past the end of " + source_file);
  }
  // Inflating stops at size, so size bounds the output of both forms.
  if (size > limit) {
    return base::Status::Error("it would take " + std::to_string(size) + " bytes, more than the " +
                               std::to_string(limit) + " its kind may take");
  }

  // Private like the folder the run-time extracts into; made again from the package
  // whenever it is needed, so not flushed to the disk.
  base::Result<base::AtomicFile> dest =
      base::AtomicFile::Create(dest_file, 0600, base::Durability::kUnflushed);
  if (!dest.ok()) return base::Status::Error(dest.error());
  base::Status written = compressed ? Inflate(source.get(), dest.value(), offset, packed_size, size)
                                    : dest->CopyFrom(source.get(), offset, size);
  if (!written.ok()) return written;
  // Only here is the temporary file renamed into place; the earlier error returns leave dest
  // uncommitted.
  return dest->Commit();
}

}  // namespace

base::Status ExtractEmbeddedFile(const std::string& source_file, const std::string& dest_file,
                                 bool compressed, int64_t offset, int64_t packed_size,
                                 int64_t size) {
  // With kNoLimit, only the source file's size bounds a plain copy.
  return Extract(source_file, dest_file, compressed, offset, packed_size, size, kNoLimit);
}

base::Status ExtractEmbeddedRange(const std::string& source_file, const EmbeddedRange& range,
                                  const std::string& dest_file) {
  return Extract(source_file, dest_file, range.compressed, range.offset, range.stored_size,
                 range.size, ExtractionLimit(range));
}

int64_t MediaExtractionLimit() {
  const char* text = std::getenv("SLIDESAVER_MAX_MEDIA_MB");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    errno = 0;
    // Example: "500" gives 500 × 1048576 = 524288000 bytes. "0", "-3", "12abc" and values above
    // kNoLimit / kMebibyte fall back to 1024 MiB; the last check keeps the multiplication from
    // overflowing.
    const long long mb = std::strtoll(text, &end, 10);
    if (errno == 0 && *end == '\0' && mb > 0 && mb <= kNoLimit / kMebibyte) return mb * kMebibyte;
  }
  return kDefaultMediaLimitMb * kMebibyte;
}

int64_t PictureExtractionLimit() {
  // Read each time: the limit can be changed while the program runs.
  const int64_t decoder_mb = QImageReader::allocationLimit();
  // Qt's limit is in megabytes, and 0 disables it. A limit of 256 gives 512 MiB here.
  if (decoder_mb <= 0) return MediaExtractionLimit();
  return 2 * decoder_mb * kMebibyte;
}

int64_t ExtractionLimit(const EmbeddedRange& range) {
  switch (range.kind) {
    case EmbeddedKind::PreviewPicture:
    case EmbeddedKind::ConfigBanner:
    case EmbeddedKind::ExitBanner:
    case EmbeddedKind::Logo:
    case EmbeddedKind::Background:
    case EmbeddedKind::Mask:
      return PictureExtractionLimit();
    case EmbeddedKind::SlideItem:
      // The extension is lowercased first, so ".JPG" matches ".jpg" and takes the picture limit,
      // while ".mp4" takes the media limit.
      return IsPictureExtension(range.ext) ? PictureExtractionLimit() : MediaExtractionLimit();
    case EmbeddedKind::FlashControl:
    case EmbeddedKind::EnterSound:
    case EmbeddedKind::Melody:
      // Breaking out leads to the media limit below, which also covers any kind value not listed.
      break;
  }
  return MediaExtractionLimit();
}

}  // namespace package
