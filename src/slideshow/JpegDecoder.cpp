#include "slideshow/JpegDecoder.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QImageReader>
#include <QtGlobal>

extern "C" {
#include <jpeglib.h>
// jpeglib.h first: jerror.h needs its types.
#include <jerror.h>
}

namespace slideshow {
namespace {

// QImage::Format_RGB32 keeps 0xffRRGGBB in native order; libjpeg writes 0xff into X.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Order = JCS_EXT_XRGB;
#endif

constexpr JDIMENSION kRowsPerRead = 16;

struct ErrorManager {
  jpeg_error_mgr pub;  // first: libjpeg only knows this part
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's default error_exit ends the process; a bad picture must only fail its load.
[[noreturn]] void ExitWithError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings after which libjpeg makes up the missing pixels (grey rows for a file cut
// short, noise for a scrambled scan): such a picture is not shown. Reaching the end of the
// file alone (JWRN_JPEG_EOF) is not one of them: the decoder reads ahead, so a file that
// only lacks its end marker raises it too; a scan that really ran short raises
// JWRN_HIT_MARKER when its missing bits are needed.
bool MeansLostPixels(int code) { return code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE; }

void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && MeansLostPixels(cinfo->err->msg_code)) ExitWithError(cinfo);
  // Other warnings (stray bytes before a marker are common in camera files) and trace
  // messages change no pixel; stay quiet instead of printing them to stderr.
}

// One decompression over one file; releases both whatever way the decode ends.
class Decompressor {
 public:
  explicit Decompressor(std::FILE* file) : file_(file) {
    std::memset(&cinfo_, 0, sizeof cinfo_);
    cinfo_.err = jpeg_std_error(&err_.pub);
    err_.pub.error_exit = ExitWithError;
    err_.pub.emit_message = OnMessage;
    err_.message[0] = '\0';
  }
  ~Decompressor() {
    jpeg_destroy_decompress(&cinfo_);  // safe on a never-created struct (mem is null)
    std::fclose(file_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  j_decompress_ptr info() { return &cinfo_; }
  std::FILE* file() { return file_; }
  const char* message() const { return err_.message; }

  // Runs step, which may only call libjpeg and touch plain memory (an error jumps back
  // here past its frame); false when libjpeg failed inside it.
  template <typename Step>
  bool Guarded(const Step& step) {
    if (setjmp(err_.jump) != 0) return false;
    step();
    return true;
  }

 private:
  std::FILE* file_;
  jpeg_decompress_struct cinfo_;
  ErrorManager err_;
};

// Adobe's programs store CMYK inverted (0 = full ink); the same sum Qt's reader uses.
void CmykRowToRgb32(const JSAMPLE* in, QRgb* out, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    const int k = in[3];
    out[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
  }
}

int64_t AllocationLimitBytes() {
  return static_cast<int64_t>(QImageReader::allocationLimit()) * 1024 * 1024;  // 0: none
}

std::optional<LoadedPicture> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

bool LooksLikeJpeg(const unsigned char* head, size_t size) {
  return size >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

std::optional<LoadedPicture> DecodeJpegFile(const std::string& path, int max_w, int max_h,
                                            std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
  Decompressor jpeg(file);
  j_decompress_ptr cinfo = jpeg.info();
  const auto failed = [&] { return Fail(error, std::string("JPEG: ") + jpeg.message()); };

  if (!jpeg.Guarded([&] {
        jpeg_create_decompress(cinfo);
        jpeg_stdio_src(cinfo, jpeg.file());
        jpeg_read_header(cinfo, TRUE);
      })) {
    return failed();
  }
  const int w = static_cast<int>(cinfo->image_width);
  const int h = static_cast<int>(cinfo->image_height);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->scale_num = 1;
  cinfo->scale_denom = static_cast<unsigned>(ReductionFor(w, h, max_w, max_h));
  cinfo->out_color_space = cmyk ? JCS_CMYK : kRgb32Order;
  if (!jpeg.Guarded([&] { jpeg_calc_output_dimensions(cinfo); })) return failed();

  const JDIMENSION out_w = cinfo->output_width;
  const JDIMENSION out_h = cinfo->output_height;
  const int64_t limit = AllocationLimitBytes();
  if (limit > 0 && static_cast<int64_t>(out_w) * out_h * 4 > limit) {
    return Fail(error, "JPEG: a " + std::to_string(out_w) + " x " + std::to_string(out_h) +
                           " picture is larger than the image memory limit");
  }
  // Progressive files keep every coefficient in memory; a forged header must not make
  // libjpeg take more than a few times what the picture itself may take.
  if (limit > 0) cinfo->mem->max_memory_to_use = static_cast<long>(limit * 4);
  if (!jpeg.Guarded([&] { jpeg_start_decompress(cinfo); })) return failed();

  QImage image(static_cast<int>(out_w), static_cast<int>(out_h), QImage::Format_RGB32);
  if (image.isNull()) return Fail(error, "JPEG: out of memory for the picture");
  std::vector<JSAMPLE> cmyk_rows(cmyk ? static_cast<size_t>(out_w) * 4 * kRowsPerRead : 0);
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  bool stalled = false;

  if (!jpeg.Guarded([&] {
        JSAMPROW rows[kRowsPerRead];
        while (cinfo->output_scanline < out_h) {
          const JDIMENSION first = cinfo->output_scanline;
          const JDIMENSION count = std::min(kRowsPerRead, out_h - first);
          for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = cmyk ? cmyk_rows.data() + static_cast<size_t>(i) * out_w * 4
                           : bits + static_cast<qsizetype>(first + i) * stride;
          }
          const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, count);
          if (got == 0) {  // only a suspending source does this; never loop on it
            stalled = true;
            return;
          }
          if (cmyk) {
            for (JDIMENSION i = 0; i < got; ++i) {
              CmykRowToRgb32(
                  rows[i],
                  reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(first + i) * stride),
                  out_w);
            }
          }
        }
      })) {
    return failed();
  }
  if (stalled) return Fail(error, "JPEG: the decoder stopped before the last row");
  // No jpeg_finish_decompress: every row is in, and a file that only lacks its end marker
  // is whole; the destructor releases the decoder.
  return LoadedPicture{std::move(image), QSize(w, h)};
}

}  // namespace slideshow
