/*
 * Writes packages with BuildPackage and WriteSaver, reads them back with ReadPackage or
 * ReadPackageFile, and compares the results. The main round-trip test checks settings, strings,
 * records and the extracted bytes of every embedded file against RichDescription. Further tests
 * cover the configuration-only read, an empty package, padding inside a table section, the byte
 * offsets EncodeRecord uses, the writer's refusals with field names, and a saver written to a
 * temporary directory next to a small runtime file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PackageFixture.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/RecordCodec.h"

namespace package {
namespace {

using testing::Bytes;
using testing::Inflate;
using testing::RichDescription;
using testing::SaverBytes;

// The bytes an embedded file becomes when extracted.
std::vector<uint8_t> Extract(const std::vector<uint8_t>& file, const EmbeddedRange& range) {
  // range.offset is a position in the whole file, program bytes included, so it indexes the saver
  // directly. Compressed ranges are inflated to exactly range.size bytes; plain ones copy
  // stored_size bytes.
  const uint8_t* at = file.data() + range.offset;
  if (range.compressed) {
    return Inflate(at, static_cast<size_t>(range.stored_size), static_cast<size_t>(range.size));
  }
  return std::vector<uint8_t>(at, at + range.stored_size);
}

// Reads from memory; Full is the default form.
base::Result<PackageData> ReadBytes(const std::vector<uint8_t>& file,
                                    ReadForm form = ReadForm::Full) {
  MemoryByteSource source(file);
  return ReadPackage(source, form);
}

TEST(PackageRoundTrip, EverythingWrittenReadsBackAndExtractsToTheOriginalBytes) {
  const PackageDescription d = RichDescription();
  auto package = BuildPackage(d);
  ASSERT_TRUE(package.ok()) << package.error();
  const std::vector<uint8_t> file = SaverBytes(package.value());

  auto read = ReadBytes(file);
  ASSERT_TRUE(read.ok()) << read.error();
  const PackageData& data = read.value();
  // 4096 is SaverBytes' default program size, so the package starts right after it.
  EXPECT_EQ(data.package_start, 4096);
  // PackageSize counts every byte the writer produced, trailer and magic included.
  EXPECT_EQ(data.trailer.PackageSize, static_cast<int32_t>(package.value().size()));
  EXPECT_TRUE(data.tables_read);

  // Settings come back as given; sizes and counts are the writer's.
  PackageTrailer expected = d.trailer;
  const PackageTrailer& t = data.trailer;
  // The writer computes these fields from the content. Copying them from the read trailer leaves
  // the comparison to test only the settings the description supplied.
  for (int32_t PackageTrailer::*computed :
       {&PackageTrailer::PackageSize, &PackageTrailer::ItemCount, &PackageTrailer::MelodyCount,
        &PackageTrailer::MaskCount, &PackageTrailer::ItemTableSize,
        &PackageTrailer::BackgroundPackedSize, &PackageTrailer::BackgroundSize,
        &PackageTrailer::MaskTableSize, &PackageTrailer::PreviewPictureSize,
        &PackageTrailer::MelodySectionSize, &PackageTrailer::ConfigBannerSize,
        &PackageTrailer::FlashControlSize, &PackageTrailer::ExitBannerPackedSize,
        &PackageTrailer::ExitBannerSize, &PackageTrailer::LogoSize, &PackageTrailer::LogoPackedSize,
        &PackageTrailer::EnterSoundTableSize, &PackageTrailer::EnterSoundCount}) {
    expected.*computed = t.*computed;
  }
  EXPECT_EQ(t, expected);
  EXPECT_EQ(t.ItemCount, 3);
  EXPECT_EQ(t.MaskCount, 2);
  EXPECT_EQ(t.EnterSoundCount, 1);
  EXPECT_EQ(t.MelodyCount, 2);
  // Table sizes are exactly count times record size, so the writer adds no padding: 3 slides give
  // 3 * kSlideItemRecordSize.
  EXPECT_EQ(t.ItemTableSize, 3 * kSlideItemRecordSize);
  EXPECT_EQ(t.MaskTableSize, 2 * kMaskRecordSize);
  EXPECT_EQ(t.EnterSoundTableSize, kEnterSoundRecordSize);
  EXPECT_EQ(t.FlashControlSize, 300);
  // 2000 letters plus end make 2003 bytes; the packed size must be positive and smaller.
  EXPECT_EQ(t.BackgroundSize, 2003);
  EXPECT_GT(t.BackgroundPackedSize, 0);
  EXPECT_LT(t.BackgroundPackedSize, 2003);
  EXPECT_EQ(data.strings, d.strings);

  ASSERT_EQ(data.items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Offsets and sizes are chosen by the writer, so they are taken from the read record; every
    // other field must match the description.
    SlideItemRecord want = d.slides[i].record;
    want.DataOffset = data.items[i].DataOffset;
    want.DataSize = data.items[i].DataSize;
    want.PackedSize = data.items[i].PackedSize;
    EXPECT_EQ(data.items[i], want) << "slide " << i;
    // DataSize holds the unpacked length. A positive PackedSize appears for a slide exactly when
    // its media was marked compressed.
    EXPECT_EQ(data.items[i].DataSize, static_cast<int32_t>(d.slides[i].media.bytes.size()));
    EXPECT_EQ(data.items[i].PackedSize > 0, d.slides[i].media.compressed) << "slide " << i;
  }
  EXPECT_EQ(data.masks[0].Format, 1);
  EXPECT_EQ(data.masks[1].Format, 7);
  EXPECT_EQ(data.enter_sounds[0].FileExt, d.enter_sounds[0].record.FileExt);
  EXPECT_EQ(data.melodies[1].FileExt, ".MP3");

  // Every embedded file, wherever the writer put it, extracts to what went in.
  struct Expect {
    EmbeddedRange range;
    const std::vector<uint8_t>* bytes;
    bool compressed;
  };
  // Exit banner, logo and background, the sections with packed sizes in the trailer, come back
  // compressed even though the description has no flag for them. The other three sections come
  // back plain, and table records follow their media flags.
  const std::vector<Expect> expects = {
      {SectionRange(data, EmbeddedKind::FlashControl), &d.flash_control, false},
      {SectionRange(data, EmbeddedKind::PreviewPicture), &d.preview_picture, false},
      {SectionRange(data, EmbeddedKind::ConfigBanner), &d.config_banner, false},
      {SectionRange(data, EmbeddedKind::ExitBanner), &d.exit_banner, true},
      {SectionRange(data, EmbeddedKind::Logo), &d.logo, true},
      {SectionRange(data, EmbeddedKind::Background), &d.background, true},
      {SlideItemRange(data, 0), &d.slides[0].media.bytes, false},
      {SlideItemRange(data, 1), &d.slides[1].media.bytes, true},
      {SlideItemRange(data, 2), &d.slides[2].media.bytes, false},
      {MaskRange(data, 0), &d.masks[0].media.bytes, true},
      {MaskRange(data, 1), &d.masks[1].media.bytes, false},
      {EnterSoundRange(data, 0), &d.enter_sounds[0].media.bytes, false},
      {MelodyRange(data, 0), &d.melodies[0].media.bytes, true},
      {MelodyRange(data, 1), &d.melodies[1].media.bytes, false},
  };
  // Each range must report the original size, pass CheckRange and extract back to the original
  // bytes.
  for (const Expect& e : expects) {
    SCOPED_TRACE(DescribeRange(e.range));
    EXPECT_EQ(e.range.compressed, e.compressed);
    EXPECT_EQ(e.range.size, static_cast<int64_t>(e.bytes->size()));
    EXPECT_TRUE(CheckRange(data, e.range).empty());
    EXPECT_EQ(Extract(file, e.range), *e.bytes);
  }
  // Extensions come from different places: a slide's record, a mask's Format (1 gives .png, 7
  // gives .gif) and the trailer's BackgroundExt.
  EXPECT_EQ(SlideItemRange(data, 2).ext, ".MPEG");
  EXPECT_EQ(MaskRange(data, 0).ext, ".png");
  EXPECT_EQ(MaskRange(data, 1).ext, ".gif");
  EXPECT_EQ(SectionRange(data, EmbeddedKind::Background).ext, ".JPEG");
  // Fourteen expected files match the listed count, so ListEmbeddedFiles reports nothing beyond
  // these.
  EXPECT_EQ(ListEmbeddedFiles(data).size(), expects.size());
}

TEST(PackageRoundTrip, ConfigurationFormReadsStringsButNoTables) {
  auto package = BuildPackage(RichDescription());
  ASSERT_TRUE(package.ok());
  std::vector<uint8_t> file = SaverBytes(package.value());
  // Point the first slide record outside the package: the configuration form must not look
  // at it.
  MemoryByteSource probe(file);
  auto full = ReadPackage(probe, ReadForm::Full);
  ASSERT_TRUE(full.ok());
  // Absolute position of the first slide record, whose first four bytes are its data offset.
  // Writing -100000 there points far outside the package.
  const int64_t table = full->package_start + SectionOffset(full->trailer, Section::ItemTable);
  StoreI32(file.data() + table, -100000);

  // The full form reads it too, and marks that one slide unusable.
  auto damaged = ReadBytes(file, ReadForm::Full);
  ASSERT_TRUE(damaged.ok()) << damaged.error();
  ASSERT_EQ(damaged->unusable_files.size(), 1u);
  EXPECT_EQ(damaged->unusable_files[0].rfind("slide item 0", 0), 0u);
  // The configuration form succeeds on the same bytes because it never decodes the tables. It
  // still keeps the trailer counts and all strings, including the 65535-byte Translation.
  auto config = ReadBytes(file, ReadForm::ConfigOnly);
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_FALSE(config->tables_read);
  EXPECT_TRUE(config->items.empty());
  EXPECT_TRUE(config->melodies.empty());
  EXPECT_EQ(config->strings.Title, "Harbour Lights");
  EXPECT_EQ(config->strings.Translation.size(), 65535u);
  EXPECT_EQ(config->trailer.ItemCount, 3);
}

TEST(PackageRoundTrip, EmptyPackageReadsWithNoSlides) {
  PackageDescription empty;
  auto package = BuildPackage(empty);
  ASSERT_TRUE(package.ok());
  // Trailer, magic and 18 empty strings.
  EXPECT_EQ(package.value().size(), static_cast<size_t>(kTailSize + 2 * kPackageStringCount));
  // Program size 0 makes the file a bare package starting at 0.
  auto read = ReadBytes(SaverBytes(package.value(), 0));
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->package_start, 0);
  EXPECT_TRUE(read->items.empty());
  EXPECT_EQ(read->strings, TSCVarSizeInfo{});
  EXPECT_TRUE(ListEmbeddedFiles(read.value()).empty());
}

// A table section longer than its records: the extra bytes are skipped and the sections after
// it are found from the size field.
TEST(PackageRoundTrip, ExtraTableBytesAreSkipped) {
  PackageDescription d;
  SlideEntry slide;
  slide.record.FileExt = ".PNG";
  slide.media = {testing::Pattern(50, 7), false};
  d.slides.push_back(slide);
  MelodyEntry melody;
  melody.record.FileExt = ".MID";
  melody.media = {testing::Pattern(80, 8), true};
  d.melodies.push_back(melody);
  d.background = Bytes("background");
  d.trailer.BackgroundExt = ".BMP";
  d.strings.Title = "Padded";
  auto package = BuildPackage(d);
  ASSERT_TRUE(package.ok());
  std::vector<uint8_t> bytes = package.value();  // P = 0 here

  constexpr int kExtra = 37;
  const size_t table_end = kSlideItemRecordSize;  // sections 1-5 are empty
  // Inserts 37 bytes of 0xEE right after the only record, which moves every later section and the
  // slide's own data by 37.
  bytes.insert(bytes.begin() + table_end, kExtra, 0xEE);
  // Three values must grow by kExtra to stay consistent. PackageSize covers the new bytes.
  // ItemTableSize tells the reader where later sections begin. The slide's data offset moves too,
  // and its record sits at the package's first byte.
  uint8_t* trailer = bytes.data() + bytes.size() - kTailSize;
  StoreI32(trailer + 0, LoadI32(trailer + 0) + kExtra);    // PackageSize
  StoreI32(trailer + 28, LoadI32(trailer + 28) + kExtra);  // ItemTableSize
  StoreI32(bytes.data(), LoadI32(bytes.data()) + kExtra);  // the slide's DataOffset

  // Ten program bytes, so package_start is 10.
  const std::vector<uint8_t> file = SaverBytes(bytes, 10);
  auto read = ReadBytes(file);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->trailer.ItemTableSize, kSlideItemRecordSize + kExtra);
  EXPECT_EQ(read->strings.Title, "Padded");
  // The slide data behind the padding and the melody section after the padded table both still
  // extract, so the reader skipped the 37 bytes.
  EXPECT_EQ(Extract(file, SlideItemRange(read.value(), 0)), slide.media.bytes);
  EXPECT_EQ(Extract(file, MelodyRange(read.value(), 0)), melody.media.bytes);
  EXPECT_EQ(Extract(file, SectionRange(read.value(), EmbeddedKind::Background)),
            Bytes("background"));
}

// The layout seen from outside: values land at the byte offsets the format fixes.
TEST(PackageRecordLayout, FieldsSitAtTheirFixedOffsets) {
  PackageTrailer t;
  t.PackageSize = 0x01020304;
  t.EnterSoundCount = 77;
  t.EffectSpeed = 10;
  t.BackgroundExt = ".JPEG";
  t.ExitBannerExt = ".BIG";
  t.LogoExt = ".BMP";
  t.LogoTransparentColor = kNoTransparentColor;
  t.AllowPresentation = true;
  t.HideBehaviorTab = true;
  uint8_t trailer[kTrailerSize];
  // EncodeRecord fills the fixed-size buffer. Bytes that no field names are checked to be zero
  // below.
  EncodeRecord(t, trailer);

  SlideItemRecord item;
  item.CaptionFont = "Arial";
  item.ItemEffectSpeed = -1;
  item.ItemEffects = "\x03";
  uint8_t slide[kSlideItemRecordSize];
  EncodeRecord(item, slide);

  EnterSoundRecord sound;
  sound.FileExt = ".wav";
  uint8_t sound_bytes[kEnterSoundRecordSize];
  EncodeRecord(sound, sound_bytes);

  struct Case {
    const uint8_t* record;
    int offset;
    std::vector<uint8_t> bytes;
  };
  // PackageSize 0x01020304 is stored low byte first. BackgroundExt fills five bytes with no
  // terminator, so the ExitBannerExt bytes begin at 141, while the shorter LogoExt is followed by
  // a zero. Slide font and effects carry a leading length byte, ItemEffectSpeed -1 is four 0xFF
  // bytes, and the sound suffix is zero-padded to seven characters.
  const Case cases[] = {
      {trailer, 0, {4, 3, 2, 1}},
      {trailer, 84, {77, 0, 0, 0}},
      {trailer, 130, {1}},
      {trailer, 131, {0}},  // reserved
      {trailer, 132, {10, 0, 0, 0}},
      {trailer, 136, {'.', 'J', 'P', 'E', 'G', '.', 'B'}},  // no terminator; the next field
      {trailer, 146, {'.', 'B', 'M', 'P', 0}},
      {trailer, 212, {0xFF, 0xFF, 0xFF, 0x1F}},
      {trailer, 216, {1, 0, 0, 0}},
      {slide, 40, {5, 'A', 'r', 'i', 'a', 'l', 0}},
      {slide, 584, {1, 3}},
      {slide, 836, {0xFF, 0xFF, 0xFF, 0xFF}},
      {sound_bytes, 12, {4, '.', 'w', 'a', 'v', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::vector<uint8_t>(c.record + c.offset, c.record + c.offset + c.bytes.size()),
              c.bytes)
        << "offset " << c.offset;
  }
  // Trailer bytes that no field names stay zero.
  for (int offset : {4, 5, 6, 7, 52, 53, 54, 55, 151, 199, 217, 219}) {
    EXPECT_EQ(trailer[offset], 0) << offset;
  }
}

TEST(PackageRecordLayout, OversizedLengthByteNeverReadsIntoTheNextField) {
  uint8_t slide[kSlideItemRecordSize] = {};
  // The CaptionText length byte sits at 300 and its text at 301 to 551, so CaptionTransparent
  // starts at 301 + 251 = 552.
  slide[300] = 255;  // CaptionText claims more than its 251 characters
  std::memset(slide + 301, 'x', 251);
  StoreI32(slide + 552, 0x41414141);  // CaptionTransparent right after the field
  // Decoding caps the length at the field's 251 characters, so the text takes none of the next
  // field's bytes and that field keeps its value.
  const auto item = DecodeRecord<SlideItemRecord>(slide);
  EXPECT_EQ(item.CaptionText, std::string(251, 'x'));
  EXPECT_EQ(item.CaptionTransparent, 0x41414141);
}

TEST(PackageWriter, RejectsWhatCannotBeStoredNamingTheField) {
  struct Case {
    const char* name;
    void (*change)(PackageDescription&);
    const char* message;
  };
  // Each change breaks one field of an otherwise valid description: an extension over its limit or
  // holding a zero byte, a caption of 252 characters, or a string of 65536. The error must name
  // the record and the field.
  const Case cases[] = {
      {"long extension", [](PackageDescription& d) { d.slides[0].record.FileExt = ".TOOLONG"; },
       "slide 0: FileExt"},
      {"long caption",
       [](PackageDescription& d) { d.slides[2].record.CaptionText = std::string(252, 'c'); },
       "slide 2: CaptionText"},
      {"long sound suffix",
       [](PackageDescription& d) { d.enter_sounds[0].record.FileExt = "12345678"; },
       "enter sound 0: FileExt"},
      {"zero byte in extension",
       [](PackageDescription& d) { d.trailer.LogoExt = std::string("a\0b", 3); }, "LogoExt"},
      {"long string", [](PackageDescription& d) { d.strings.ExitLink = std::string(65536, 'x'); },
       "ExitLink"},
  };
  for (const Case& c : cases) {
    PackageDescription d = RichDescription();
    c.change(d);
    auto package = BuildPackage(d);
    EXPECT_FALSE(package.ok()) << c.name;
    EXPECT_NE(package.error().find(c.message), std::string::npos)
        << c.name << ": " << package.error();
  }
}

// An empty item stored plain would read as "the rest of the file"; it is stored as an empty
// zlib stream instead.
TEST(PackageWriter, EmptyItemsExtractEmpty) {
  PackageDescription d;
  SlideEntry slide;
  slide.record.FileExt = ".JPG";
  d.slides.push_back(slide);
  auto package = BuildPackage(d);
  ASSERT_TRUE(package.ok());
  const auto file = SaverBytes(package.value());
  auto read = ReadBytes(file);
  ASSERT_TRUE(read.ok());
  const EmbeddedRange range = SlideItemRange(read.value(), 0);
  // The stored size is positive while the size is 0, so Extract inflates a real stream that yields
  // no bytes.
  EXPECT_TRUE(range.compressed);
  EXPECT_EQ(range.size, 0);
  EXPECT_GT(range.stored_size, 0);
  EXPECT_TRUE(Extract(file, range).empty());
}

class SaverFileTest : public ::testing::Test {
 protected:
  // Each test gets its own directory named after the process id and the test name, so concurrent
  // runs do not collide. The runtime is a 16-byte executable text file.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pkgfmt-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    runtime_ = dir_ / "slidesaver";
    std::ofstream(runtime_, std::ios::binary) << "#!program bytes\n";
    std::filesystem::permissions(runtime_, std::filesystem::perms(0755));
  }
  // Removes the whole directory, including any output a test left behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Reads a whole file into bytes; a file that cannot be opened yields an empty vector.
  static std::vector<uint8_t> Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  std::filesystem::path runtime_;
};

TEST_F(SaverFileTest, WrittenSaverIsTheRuntimeFollowedByTheReadablePackage) {
  const auto output = dir_ / "Harbour.scr";
  const base::Status status = WriteSaver(runtime_, output, RichDescription());
  ASSERT_TRUE(status.ok()) << status.error();
  const auto bytes = Load(output);
  // The output must start with the runtime's 16 bytes unchanged.
  const std::string head(bytes.begin(), bytes.begin() + 16);
  EXPECT_EQ(head, "#!program bytes\n");
  EXPECT_EQ(std::filesystem::status(output).permissions(), std::filesystem::perms(0755));
  // No file with the .partial suffix may remain after a successful write.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Harbour.scr.partial"));

  auto read = ReadPackageFile(output, ReadForm::Full);
  ASSERT_TRUE(read.ok()) << read.error();
  // The package begins right after the 16-byte runtime.
  EXPECT_EQ(read->package_start, 16);
  EXPECT_EQ(read->items.size(), 3u);
}

TEST_F(SaverFileTest, FailuresLeaveNoOutputAndSayWhy) {
  // A missing runtime fails with its path in the message and creates no output.
  const auto missing_runtime = WriteSaver(dir_ / "nope", dir_ / "a.scr", RichDescription());
  EXPECT_FALSE(missing_runtime.ok());
  EXPECT_NE(missing_runtime.error().find("nope"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.scr"));

  // An output directory that does not exist also fails.
  const auto missing_dir = WriteSaver(runtime_, dir_ / "no" / "b.scr", RichDescription());
  EXPECT_FALSE(missing_dir.ok());

  // A package that cannot be built must not clobber an existing saver.
  std::ofstream(dir_ / "c.scr") << "old";
  // A logo suffix over the limit makes the build fail, so c.scr must keep its old bytes.
  PackageDescription bad;
  bad.trailer.LogoExt = ".TOOLONG";
  EXPECT_FALSE(WriteSaver(runtime_, dir_ / "c.scr", bad).ok());
  EXPECT_EQ(Load(dir_ / "c.scr"), Bytes("old"));

  // Reading fails for a missing file, with its name in the message, for a directory, and for the
  // runtime, which holds no package.
  auto unreadable = ReadPackageFile((dir_ / "missing.scr").string(), ReadForm::Full);
  EXPECT_FALSE(unreadable.ok());
  EXPECT_NE(unreadable.error().find("missing.scr"), std::string::npos);
  auto directory = ReadPackageFile(dir_.string(), ReadForm::Full);
  EXPECT_FALSE(directory.ok());
  auto plain = ReadPackageFile(runtime_.string(), ReadForm::Full);  // no package at all
  EXPECT_FALSE(plain.ok());
}

}  // namespace
}  // namespace package
