/*
 * Serializes a PackageDescription into package bytes and writes them after a copy of the run-time.
 * BuildPackage first validates the records and string lengths, stores every media file through
 * Store and compresses the three packed sections. Next it writes every trailer size and count
 * through Checked32, which must happen before any offset is computed, because SectionOffset
 * derives section positions from those sizes. It then emits the sections, the records with their
 * data offsets, the strings, the item data, the trailer and the magic through Appender, and
 * compares the total with PackageSize. WriteSaverWithPackage streams the run-time into an
 * AtomicFile, appends the package and commits.
 */
#include "package/format/PackageWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/AtomicFile.h"
#include "package/format/RecordCodec.h"

namespace package {
namespace {

// The trailer and record fields hold sizes and offsets as int32, so nothing may exceed this value.
constexpr int64_t kMaxPackageSize = std::numeric_limits<int32_t>::max();

// A media file as it will sit in the package. bytes are what is written, data_size is the
// extracted size, and a non-zero packed_size equals bytes.size() and marks a zlib stream.
struct Stored {
  std::vector<uint8_t> bytes;
  int32_t data_size = 0;
  int32_t packed_size = 0;  // 0 = plain
};

// An empty file is always stored as a (tiny) zlib stream: a plain record of size 0 would mean
// "everything to the end of the file" to the extractor.
base::Result<Stored> Store(const EmbeddedMedia& media) {
  // Checked before narrowing the size to int32 below.
  if (media.bytes.size() > static_cast<size_t>(kMaxPackageSize)) {
    return base::Result<Stored>::Error("a media file is larger than a package can hold");
  }
  Stored stored;
  stored.data_size = static_cast<int32_t>(media.bytes.size());
  // Stored plain only when compression was not requested and there is at least one byte.
  if (!media.compressed && !media.bytes.empty()) {
    stored.bytes = media.bytes;
    return stored;
  }
  auto packed = CompressZlib(media.bytes);
  if (!packed.ok()) return base::Result<Stored>::Error(packed.error());
  stored.bytes = std::move(packed.value());
  stored.packed_size = static_cast<int32_t>(stored.bytes.size());
  return stored;
}

// Growing byte buffer that the package is appended to in file order; Take hands the whole buffer
// over once building ends.
class Appender {
 public:
  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  void Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  template <class T>
  void AppendRecord(const T& record) {
    const size_t at = bytes_.size();
    // Each record is encoded in place, taking exactly kRecordSize<T> bytes, the same width the
    // reader decodes.
    bytes_.resize(at + kRecordSize<T>);
    EncodeRecord(record, bytes_.data() + at);
  }
  void AppendString(const std::string& text) {
    // Low byte first, matching ReadPackageString. BuildPackage has already limited every string to
    // 0xFFFF bytes, so two bytes always suffice; 261 becomes 0x05 0x01.
    bytes_.push_back(static_cast<uint8_t>(text.size() & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(text.size() >> 8));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

template <class Entry>
base::Result<std::vector<Stored>> StoreAll(const std::vector<Entry>& entries, const char* what) {
  std::vector<Stored> stored;
  stored.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // Stops at the first bad record and reports it by kind and index, for example "mask 2: ...".
    if (std::string problem = CheckRecord(entries[i].record); !problem.empty()) {
      return base::Result<std::vector<Stored>>::Error(std::string(what) + " " + std::to_string(i) +
                                                      ": " + problem);
    }
    auto one = Store(entries[i].media);
    if (!one.ok()) return base::Result<std::vector<Stored>>::Error(one.error());
    stored.push_back(std::move(one.value()));
  }
  return stored;
}

// Rejects both negative values and values above kMaxPackageSize before narrowing.
base::Result<int32_t> Checked32(int64_t value, const char* what) {
  if (value < 0 || value > kMaxPackageSize) {
    return base::Result<int32_t>::Error(std::string(what) + " is too large for a package");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

base::Result<std::vector<uint8_t>> CompressZlib(const std::vector<uint8_t>& bytes) {
  // compressBound gives the worst-case output size. compress2 overwrites bound with the real
  // length, which the resize below then keeps.
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> packed(bound);
  const int rc = compress2(packed.data(), &bound, bytes.data(), static_cast<uLong>(bytes.size()),
                           Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) return base::Result<std::vector<uint8_t>>::Error("zlib compression failed");
  packed.resize(bound);
  return packed;
}

base::Result<std::vector<uint8_t>> BuildPackage(const PackageDescription& d) {
  using R = base::Result<std::vector<uint8_t>>;
  PackageTrailer t = d.trailer;
  // Checks the trailer as given, before its sizes and counts are overwritten below.
  if (std::string problem = CheckRecord(t); !problem.empty()) return R::Error(problem);
  std::string string_problem;
  VisitStrings(d.strings, [&](const char* name, const std::string& text) {
    // Only the first overlong string is reported; 65535 is the most a two-byte prefix can express.
    if (string_problem.empty() && text.size() > 0xFFFF) {
      string_problem = std::string(name) + " is longer than 65535 bytes";
    }
  });
  if (!string_problem.empty()) return R::Error(string_problem);

  auto slides = StoreAll(d.slides, "slide");
  if (!slides.ok()) return R::Error(slides.error());
  auto masks = StoreAll(d.masks, "mask");
  if (!masks.ok()) return R::Error(masks.error());
  auto sounds = StoreAll(d.enter_sounds, "enter sound");
  if (!sounds.ok()) return R::Error(sounds.error());
  auto melodies = StoreAll(d.melodies, "melody");
  if (!melodies.ok()) return R::Error(melodies.error());

  std::vector<uint8_t> exit_banner, logo, background;
  for (auto [source, packed] : {std::pair{&d.exit_banner, &exit_banner}, std::pair{&d.logo, &logo},
                                std::pair{&d.background, &background}}) {
    // An empty section stays an empty vector, so its packed size is 0 and nothing is appended for
    // it.
    if (source->empty()) continue;
    auto stream = CompressZlib(*source);
    if (!stream.ok()) return R::Error(stream.error());
    *packed = std::move(stream.value());
  }

  // Sizes and counts first: they decide where every section starts.
  int64_t melody_section = static_cast<int64_t>(d.melodies.size()) * kMelodyRecordSize;
  // The melody section holds all melody records followed by all melody data, so its size is the
  // records plus every stored melody.
  for (const Stored& m : melodies.value()) melody_section += static_cast<int64_t>(m.bytes.size());
  struct Field {
    int32_t* field;
    int64_t value;
    const char* name;
  };
  const Field fields[] = {
      {&t.FlashControlSize, static_cast<int64_t>(d.flash_control.size()), "FlashControlSize"},
      {&t.PreviewPictureSize, static_cast<int64_t>(d.preview_picture.size()), "PreviewPictureSize"},
      {&t.ConfigBannerSize, static_cast<int64_t>(d.config_banner.size()), "ConfigBannerSize"},
      {&t.ExitBannerPackedSize, static_cast<int64_t>(exit_banner.size()), "ExitBannerPackedSize"},
      {&t.ExitBannerSize, static_cast<int64_t>(d.exit_banner.size()), "ExitBannerSize"},
      {&t.LogoPackedSize, static_cast<int64_t>(logo.size()), "LogoPackedSize"},
      {&t.LogoSize, static_cast<int64_t>(d.logo.size()), "LogoSize"},
      {&t.BackgroundPackedSize, static_cast<int64_t>(background.size()), "BackgroundPackedSize"},
      {&t.BackgroundSize, static_cast<int64_t>(d.background.size()), "BackgroundSize"},
      {&t.ItemCount, static_cast<int64_t>(d.slides.size()), "ItemCount"},
      {&t.ItemTableSize, static_cast<int64_t>(d.slides.size()) * kSlideItemRecordSize,
       "ItemTableSize"},
      {&t.MaskCount, static_cast<int64_t>(d.masks.size()), "MaskCount"},
      {&t.MaskTableSize, static_cast<int64_t>(d.masks.size()) * kMaskRecordSize, "MaskTableSize"},
      {&t.EnterSoundCount, static_cast<int64_t>(d.enter_sounds.size()), "EnterSoundCount"},
      {&t.EnterSoundTableSize, static_cast<int64_t>(d.enter_sounds.size()) * kEnterSoundRecordSize,
       "EnterSoundTableSize"},
      {&t.MelodyCount, static_cast<int64_t>(d.melodies.size()), "MelodyCount"},
      {&t.MelodySectionSize, melody_section, "MelodySectionSize"},
  };
  // Each value is range-checked before being stored in the trailer; the first value that does not
  // fit aborts the build.
  for (const Field& f : fields) {
    auto value = Checked32(f.value, f.name);
    if (!value.ok()) return R::Error(value.error());
    *f.field = value.value();
  }

  int64_t strings_size = 0;
  VisitStrings(d.strings, [&](const char*, const std::string& text) {
    // Each string takes its two-byte length prefix plus its bytes.
    strings_size += 2 + static_cast<int64_t>(text.size());
  });
  // Item data goes after the strings; its offsets count from the package start.
  int64_t data_offset = SectionOffset(t, Section::Strings) + strings_size;
  // The package is everything up to the end of the strings, then the item data, then the tail.
  // With strings ending at 5300 and two slides stored as 1000 and 200 bytes, PackageSize is 6500 +
  // kTailSize.
  int64_t package_size = data_offset + kTailSize;
  for (const auto* table : {&slides.value(), &masks.value(), &sounds.value()}) {
    for (const Stored& s : *table) package_size += static_cast<int64_t>(s.bytes.size());
  }
  auto checked_size = Checked32(package_size, "the package");
  if (!checked_size.ok()) return R::Error(checked_size.error());
  t.PackageSize = checked_size.value();

  // Sections must be appended in the same order that SectionOffset assumes: the five leading
  // sections, the three record tables, the background, then the melody section.
  Appender out;
  out.Append(d.flash_control);
  out.Append(d.preview_picture);
  out.Append(d.config_banner);
  out.Append(exit_banner);
  out.Append(logo);

  // Each record gets the offset where its stored bytes will land, and the offset then advances
  // past them. This holds only because the item data is later appended in this same order: slides,
  // masks, enter sounds.
  auto place = [&](auto& record, const Stored& stored) {
    // data_offset never exceeds package_size, which has already passed Checked32, so this
    // narrowing cannot truncate.
    record.DataOffset = static_cast<int32_t>(data_offset);
    record.DataSize = stored.data_size;
    record.PackedSize = stored.packed_size;
    data_offset += static_cast<int64_t>(stored.bytes.size());
  };
  for (size_t i = 0; i < d.slides.size(); ++i) {
    SlideItemRecord record = d.slides[i].record;
    place(record, slides.value()[i]);
    out.AppendRecord(record);
  }
  for (size_t i = 0; i < d.masks.size(); ++i) {
    MaskRecord record = d.masks[i].record;
    place(record, masks.value()[i]);
    out.AppendRecord(record);
  }
  for (size_t i = 0; i < d.enter_sounds.size(); ++i) {
    EnterSoundRecord record = d.enter_sounds[i].record;
    place(record, sounds.value()[i]);
    out.AppendRecord(record);
  }
  out.Append(background);

  // Melody offsets count from the start of their own section.
  int64_t melody_offset = static_cast<int64_t>(d.melodies.size()) * kMelodyRecordSize;
  // Offsets count from the start of the melody section, so the first melody's data starts right
  // after all the records. With three records it begins at 3 * kMelodyRecordSize.
  for (size_t i = 0; i < d.melodies.size(); ++i) {
    MelodyRecord record = d.melodies[i].record;
    const Stored& stored = melodies.value()[i];
    record.DataOffset = static_cast<int32_t>(melody_offset);
    record.DataSize = stored.data_size;
    record.PackedSize = stored.packed_size;
    melody_offset += static_cast<int64_t>(stored.bytes.size());
    out.AppendRecord(record);
  }
  // Melody data follows the records in the same order the offsets were assigned.
  for (const Stored& m : melodies.value()) out.Append(m.bytes);

  VisitStrings(d.strings, [&](const char*, const std::string& text) { out.AppendString(text); });
  // Item data is appended after the strings, in the order that place assigned the offsets.
  for (const auto* table : {&slides.value(), &masks.value(), &sounds.value()}) {
    for (const Stored& s : *table) out.Append(s.bytes);
  }
  out.AppendRecord(t);
  std::vector<uint8_t> bytes = out.Take();
  bytes.insert(bytes.end(), kMagic.begin(), kMagic.end());
  // Compares the computed PackageSize with the bytes actually produced, so a layout mismatch is
  // never written out.
  if (static_cast<int64_t>(bytes.size()) != t.PackageSize) {
    return R::Error("internal error: package size mismatch");
  }
  return bytes;
}

// Builds the package and writes it only when the build succeeded.
base::Status WriteSaver(const std::string& runtime_path, const std::string& output_path,
                        const PackageDescription& description) {
  auto package = BuildPackage(description);
  if (!package.ok()) return base::Status::Error(package.error());
  return WriteSaverWithPackage(runtime_path, output_path, package.value());
}

base::Status WriteSaverWithPackage(const std::string& runtime_path, const std::string& output_path,
                                   const std::vector<uint8_t>& package) {
  const int in = ::open(runtime_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return base::Status::Error("cannot open the run-time " + runtime_path + ": " +
                               std::strerror(errno));
  }
  struct stat info {};
  // Only a regular file is accepted; its mode is then reused for the output.
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return base::Status::Error("the run-time " + runtime_path + " is not a regular file");
  }
  // The saver runs as the run-time does: it takes its permissions.
  base::Result<base::AtomicFile> out = base::AtomicFile::Create(output_path, info.st_mode & 07777);
  // When Create fails, the status is already an error and the buffer is empty, so the copy loop
  // never runs, yet the input is still closed below.
  base::Status status = out.ok() ? base::Status::Ok() : base::Status::Error(out.error());
  std::vector<uint8_t> buffer(out.ok() ? 1 << 20 : 0);
  while (status.ok()) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    // A read interrupted by a signal is retried instead of being treated as an error.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = base::Status::Error("cannot read the run-time " + runtime_path + ": " +
                                   std::strerror(errno));
      break;
    }
    // End of the run-time; the package follows directly after its last byte.
    if (got == 0) break;
    status = out->Write(buffer.data(), static_cast<size_t>(got));
  }
  ::close(in);
  if (status.ok()) status = out->Write(package.data(), package.size());
  // Commit runs only when both the run-time copy and the package write succeeded.
  if (status.ok()) status = out->Commit();
  if (!status.ok())
    return base::Status::Error("writing " + output_path + " failed: " + status.error());
  return status;
}

}  // namespace package
