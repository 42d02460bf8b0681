#include "slideshow/JpegDecoder.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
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
// file (JWRN_JPEG_EOF) is one of them only for a progressive picture, which reads every
// scan before the first row: there the file ended before its last scans, which libjpeg
// leaves out (a blurred or grey picture). A sequential decoder reads ahead, so a file that
// only lacks its end marker raises it too; a scan that really ran short raises
// JWRN_HIT_MARKER when its missing bits are needed.
bool MeansLostPixels(j_common_ptr cinfo) {
  const int code = cinfo->err->msg_code;
  if (code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE) return true;
  return code == JWRN_JPEG_EOF && cinfo->is_decompressor &&
         reinterpret_cast<j_decompress_ptr>(cinfo)->progressive_mode;
}

void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && MeansLostPixels(cinfo)) ExitWithError(cinfo);
  // Other warnings (stray bytes before a marker are common in camera files) and trace
  // messages change no pixel; stay quiet instead of printing them to stderr.
}

// The file as libjpeg reads it, as its own stdio source does (a file that ends early gets
// the end marker libjpeg asks for, with the warning MeansLostPixels judges), with a larger
// buffer: the Huffman decoder takes its fast path only while the worst case of a whole MCU
// (512 bytes a block) is buffered, and with the stdio source's 4 KiB most MCUs of a colour
// photo took the slow one.
struct FileSource {
  static constexpr size_t kBufferBytes = 256 * 1024;

  jpeg_source_mgr pub;  // first: libjpeg only knows this part
  std::FILE* file = nullptr;
  bool start_of_file = true;
  std::vector<JOCTET> buffer;

  static FileSource* Of(j_decompress_ptr cinfo) {
    return reinterpret_cast<FileSource*>(cinfo->src);
  }
  static void Init(j_decompress_ptr cinfo) { Of(cinfo)->start_of_file = true; }
  static boolean Fill(j_decompress_ptr cinfo) {
    FileSource* source = Of(cinfo);
    size_t got = std::fread(source->buffer.data(), 1, source->buffer.size(), source->file);
    if (got == 0) {
      if (source->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
      WARNMS(cinfo, JWRN_JPEG_EOF);
      source->buffer[0] = 0xFF;
      source->buffer[1] = JPEG_EOI;
      got = 2;
    }
    source->pub.next_input_byte = source->buffer.data();
    source->pub.bytes_in_buffer = got;
    source->start_of_file = false;
    return TRUE;
  }
  static void Skip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
      count -= static_cast<long>(src->bytes_in_buffer);
      Fill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
  }
  static void Term(j_decompress_ptr) {}

  // Makes this cinfo's source; before jpeg_read_header.
  void Attach(j_decompress_ptr cinfo, std::FILE* from) {
    file = from;
    buffer.resize(kBufferBytes);
    pub.init_source = Init;
    pub.fill_input_buffer = Fill;
    pub.skip_input_data = Skip;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = Term;
    pub.bytes_in_buffer = 0;
    pub.next_input_byte = nullptr;
    cinfo->src = &pub;
  }
};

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
  // Makes the file the decoder's source; after jpeg_create_decompress.
  void AttachSource() { source_.Attach(&cinfo_, file_); }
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
  FileSource source_;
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

}  // namespace

bool LooksLikeJpeg(const unsigned char* head, size_t size) {
  return size >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

namespace {

// Opens path and reads its header.
base::Status OpenAndReadHeader(Decompressor& jpeg) {
  j_decompress_ptr cinfo = jpeg.info();
  if (jpeg.Guarded([&] {
        jpeg_create_decompress(cinfo);
        jpeg.AttachSource();
        jpeg_read_header(cinfo, TRUE);
      })) {
    return base::Status::Ok();
  }
  return base::Status::Error(std::string("JPEG: ") + jpeg.message());
}

bool IsCmyk(j_decompress_ptr cinfo) {
  return cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
}

// Refuses a decode of out_w x out_h beyond Qt's image allocation limit, and holds
// libjpeg's own buffers to a few times that: progressive files keep every coefficient in
// memory, and a forged header must not make libjpeg take more.
base::Status WithinMemoryLimit(j_decompress_ptr cinfo, JDIMENSION out_w, JDIMENSION out_h) {
  const int64_t limit = AllocationLimitBytes();
  if (limit > 0 && static_cast<int64_t>(out_w) * out_h * 4 > limit) {
    return base::Status::Error("JPEG: a " + std::to_string(out_w) + " x " + std::to_string(out_h) +
                               " picture is larger than the image memory limit");
  }
  if (limit > 0) cinfo->mem->max_memory_to_use = static_cast<long>(limit * 4);
  return base::Status::Ok();
}

// Reads the next `count` output rows of a started decompression into count rows of
// RGB32 pixels, the first at bits, `stride` bytes apart. CMYK goes through a small
// buffer and is converted row by row.
base::Status ReadRows(Decompressor& jpeg, JDIMENSION count, uchar* bits, size_t stride) {
  j_decompress_ptr cinfo = jpeg.info();
  const bool cmyk = IsCmyk(cinfo);
  const JDIMENSION out_w = cinfo->output_width;
  std::vector<JSAMPLE> cmyk_rows(cmyk ? static_cast<size_t>(out_w) * 4 * kRowsPerRead : 0);
  const JDIMENSION start = cinfo->output_scanline;
  const JDIMENSION end = start + count;
  const auto row_at = [&](JDIMENSION scanline) {
    return bits + static_cast<size_t>(scanline - start) * stride;
  };
  bool stalled = false;
  if (!jpeg.Guarded([&] {
        JSAMPROW rows[kRowsPerRead];
        while (cinfo->output_scanline < end) {
          const JDIMENSION first = cinfo->output_scanline;
          const JDIMENSION n = std::min(kRowsPerRead, end - first);
          for (JDIMENSION i = 0; i < n; ++i) {
            rows[i] =
                cmyk ? cmyk_rows.data() + static_cast<size_t>(i) * out_w * 4 : row_at(first + i);
          }
          const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, n);
          if (got == 0) {  // only a suspending source does this; never loop on it
            stalled = true;
            return;
          }
          if (cmyk) {
            for (JDIMENSION i = 0; i < got; ++i) {
              CmykRowToRgb32(rows[i], reinterpret_cast<QRgb*>(row_at(first + i)), out_w);
            }
          }
        }
      })) {
    return base::Status::Error(std::string("JPEG: ") + jpeg.message());
  }
  if (stalled) return base::Status::Error("JPEG: the decoder stopped before the last row");
  return base::Status::Ok();
}

}  // namespace

namespace {

// Opens path and starts its decode reduced to EighthsFor(own size, box) eighths; *own
// gets the picture's own size.
base::Status StartReducedDecode(Decompressor& jpeg, int max_w, int max_h, QSize* own) {
  j_decompress_ptr cinfo = jpeg.info();
  const auto failed = [&] { return base::Status::Error(std::string("JPEG: ") + jpeg.message()); };
  if (base::Status header = OpenAndReadHeader(jpeg); !header.ok()) return header;
  const int w = static_cast<int>(cinfo->image_width);
  const int h = static_cast<int>(cinfo->image_height);
  cinfo->scale_num = static_cast<unsigned>(EighthsFor(w, h, max_w, max_h));
  cinfo->scale_denom = 8;
  cinfo->out_color_space = IsCmyk(cinfo) ? JCS_CMYK : kRgb32Order;
  if (!jpeg.Guarded([&] { jpeg_calc_output_dimensions(cinfo); })) return failed();
  if (base::Status fits = WithinMemoryLimit(cinfo, cinfo->output_width, cinfo->output_height);
      !fits.ok()) {
    return fits;
  }
  if (!jpeg.Guarded([&] { jpeg_start_decompress(cinfo); })) return failed();
  *own = QSize(w, h);
  return base::Status::Ok();
}

std::FILE* OpenForDecode(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) *error = "cannot open " + path + ": " + std::strerror(errno);
  return file;
}

}  // namespace

base::Result<LoadedPicture> DecodeJpegFile(const std::string& path, int max_w, int max_h) {
  using Decoded = base::Result<LoadedPicture>;
  std::string error;
  std::FILE* file = OpenForDecode(path, &error);
  if (!file) return Decoded::Error(error);
  Decompressor jpeg(file);
  QSize own;
  if (base::Status started = StartReducedDecode(jpeg, max_w, max_h, &own); !started.ok())
    return Decoded::Error(started.error());
  j_decompress_ptr cinfo = jpeg.info();
  QImage image(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height),
               QImage::Format_RGB32);
  if (image.isNull()) return Decoded::Error("JPEG: out of memory for the picture");
  if (base::Status read = ReadRows(jpeg, cinfo->output_height, image.bits(),
                                   static_cast<size_t>(image.bytesPerLine()));
      !read.ok()) {
    return Decoded::Error(read.error());
  }
  // No jpeg_finish_decompress: every row is in, and a file that only lacks its end marker
  // is whole; the destructor releases the decoder.
  return LoadedPicture{std::move(image), own, {}};
}

base::Status DecodeJpegBitmap(const std::string& path, int max_w, int max_h, QSize* own,
                              gfx::Bitmap32* out) {
  using base::Status;
  std::string error;
  std::FILE* file = OpenForDecode(path, &error);
  if (!file) return Status::Error(error);
  Decompressor jpeg(file);
  if (Status started = StartReducedDecode(jpeg, max_w, max_h, own); !started.ok()) return started;
  j_decompress_ptr cinfo = jpeg.info();
  const int out_w = static_cast<int>(cinfo->output_width);
  const int out_h = static_cast<int>(cinfo->output_height);
  try {
    out->SetSize(out_w, out_h);
  } catch (const std::bad_alloc&) {
    return Status::Error("JPEG: out of memory for the picture");
  }
  if (Status read =
          ReadRows(jpeg, static_cast<JDIMENSION>(out_h), reinterpret_cast<uchar*>(out->Row(0)),
                   static_cast<size_t>(out_w) * sizeof(gfx::Pixel));
      !read.ok()) {
    out->SetSize(0, 0);
    return read;
  }
  return Status::Ok();
}

base::Status DecodeJpegPart(const std::string& path, const PartChooser& choose, PicturePart* out) {
  using base::Status;
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file) return Status::Error("cannot open " + path + ": " + std::strerror(errno));
  Decompressor jpeg(file);
  j_decompress_ptr cinfo = jpeg.info();
  const auto failed = [&] {
    return Status::Error(std::string("JPEG: ") + (jpeg.message()[0] != '\0'
                                                      ? jpeg.message()
                                                      : "the decoder stopped early"));
  };
  if (Status header = OpenAndReadHeader(jpeg); !header.ok()) return header;
  const QSize own(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height));
  const gfx::Rect want = gfx::Intersect(choose(own), gfx::Rect{0, 0, own.width(), own.height()});
  if (want.IsEmpty()) return Status::Error("JPEG: no part of the picture is needed");
  cinfo->out_color_space = IsCmyk(cinfo) ? JCS_CMYK : kRgb32Order;
  if (!jpeg.Guarded([&] { jpeg_start_decompress(cinfo); })) return failed();

  // libjpeg crops at block-column boundaries, and smooths the colour planes at the crop's
  // edges as at the picture's: the decode takes one block column more on each side and
  // the bitmap keeps only what was asked, so every kept pixel is the whole decode's.
  const int margin = cinfo->max_h_samp_factor * DCTSIZE;
  JDIMENSION x = static_cast<JDIMENSION>(std::max(0, want.Left - margin));
  JDIMENSION w = static_cast<JDIMENSION>(std::min(own.width(), want.Right + margin)) - x;
  if (!jpeg.Guarded([&] { jpeg_crop_scanline(cinfo, &x, &w); })) return failed();
  const JDIMENSION rows = static_cast<JDIMENSION>(want.Height());
  if (Status fits = WithinMemoryLimit(cinfo, w, rows); !fits.ok()) return fits;

  JDIMENSION skipped = 0;
  if (!jpeg.Guarded([&] { skipped = jpeg_skip_scanlines(cinfo, want.Top); })) return failed();
  if (skipped != static_cast<JDIMENSION>(want.Top))
    return Status::Error("JPEG: the decoder stopped before the picture's visible part");
  // Decoded straight into the slide's bitmap, at the crop's width, then cut to the part.
  gfx::Bitmap32 pixels;
  try {
    pixels.SetSize(static_cast<int>(w), static_cast<int>(rows));
  } catch (const std::bad_alloc&) {
    return Status::Error("JPEG: out of memory for the picture");
  }
  if (Status read =
          ReadRows(jpeg, rows, reinterpret_cast<uchar*>(pixels.Bits()), w * sizeof(gfx::Pixel));
      !read.ok()) {
    return read;
  }
  // The rows below are read too: skipping decodes their compressed data without making
  // pixels, so a file damaged there fails as its whole decode would, instead of showing a
  // picture the other sizing modes refuse. libjpeg skips to the very end without reading
  // anything, so the last row is decoded (into a spare row) to make it read.
  const JDIMENSION below = cinfo->output_height - cinfo->output_scanline;
  if (below > 0) {
    if (below > 1 && (!jpeg.Guarded([&] { skipped = jpeg_skip_scanlines(cinfo, below - 1); }) ||
                      skipped != below - 1)) {
      return failed();
    }
    std::vector<gfx::Pixel> last(w);
    if (Status read =
            ReadRows(jpeg, 1, reinterpret_cast<uchar*>(last.data()), w * sizeof(gfx::Pixel));
        !read.ok()) {
      return read;
    }
  }
  pixels.CropTo(gfx::Rect{want.Left - static_cast<int>(x), 0, want.Right - static_cast<int>(x),
                          static_cast<int>(rows)});
  out->own_size = own;
  out->rect = want;
  out->pixels = std::move(pixels);
  return Status::Ok();
}

}  // namespace slideshow
