/*
 * Tests ExtractEmbeddedFile and ExtractEmbeddedRange, which copy or inflate one byte range of a
 * saver file into a destination file, along with the size limits and temporary-name helpers they
 * rely on. The fixture builds a source with known offsets; the tests check the output bytes, that
 * failures leave an older destination untouched, that a symbolic link at the destination is
 * replaced rather than written through, and that no temporary names stay behind. Further tests set
 * per-kind size limits through an environment variable and Qt's image allocation limit, and the
 * last one extracts every kind of item from a package written by WriteSaver.
 */
#include "package/Extraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "package/TempFiles.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "platform/TempFolder.h"
#include "support/EnvGuard.h"
#include "support/Files.h"

namespace {

using testsupport::EnvGuard;
using testsupport::ScratchDir;

// The same seed always gives the same bytes, so a failing case repeats. Bytes come in blocks of
// seven: every third block is random and the others hold i / 64; bytes 0 to 6 are random, 7 to 20
// are 0, and 21 to 27 are random again.
std::string RandomBytes(size_t length, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(length, '\0');
  // Runs of repeated bytes so the data compresses, with noise so it is not trivial.
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>((i / 7) % 3 == 0 ? generator() : i / 64);
  return bytes;
}

// Uses zlib's compress2 at level 6 into a buffer of compressBound size, which any input fits, then
// cuts the buffer to the length written. A failure is recorded by EXPECT_EQ, but the bytes are
// still returned.
std::string Compress(const std::string& data) {
  uLongf length = compressBound(data.size());
  std::string out(length, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                      reinterpret_cast<const Bytef*>(data.data()), data.size(), 6),
            Z_OK);
  out.resize(length);
  return out;
}

// Truncates any older file of that name and writes in binary mode.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A stand-in for the executable: some leading bytes, a plain item, a compressed item and a
// tail, so offsets and "the rest of the file" are both exercised. The items are larger than
// the copy buffer so the chunked paths run more than once.
class ExtractionTest : public ::testing::Test {
 protected:
  // Neither size is a multiple of the copy buffer, so the last chunk of each is partial. The
  // source is head, plain_, packed_ and tail_ back to back; the 16-byte head puts plain_ at offset
  // 16 and packed_ right after it.
  void SetUp() override {
    plain_ = RandomBytes(kCopyBuffer * 2 + 12345, 1);
    inflated_ = RandomBytes(kCopyBuffer * 3 + 777, 2);
    packed_ = Compress(inflated_);
    const std::string head = "MZ program bytes";
    tail_ = "trailer and magic";
    plain_offset_ = static_cast<int64_t>(head.size());
    packed_offset_ = plain_offset_ + static_cast<int64_t>(plain_.size());
    WriteFile(source(), head + plain_ + packed_ + tail_);
  }

  std::string source() const { return dir_ / "saver.scr"; }
  std::string dest() const { return dir_ / "SSIMG.jpg"; }
  int64_t packed_size() const { return static_cast<int64_t>(packed_.size()); }
  int64_t inflated_size() const { return static_cast<int64_t>(inflated_.size()); }

  // The folder holds only the source and the destination: no temporary names left over.
  void ExpectNoLeftovers() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "saver.scr" || name == "SSIMG.jpg") << "left over: " << name;
    }
  }

  // Taken from the library's buffer size, so the items stay larger than the buffer if that size
  // changes.
  static constexpr size_t kCopyBuffer = static_cast<size_t>(package::kCopyBufferSize);
  ScratchDir dir_;
  std::string plain_, inflated_, packed_, tail_;
  int64_t plain_offset_ = 0, packed_offset_ = 0;
};

// For a plain item the sixth argument is the byte count; the fifth is left at 0.
TEST_F(ExtractionTest, PlainCopyAtOffset) {
  const base::Status extracted = package::ExtractEmbeddedFile(
      source(), dest(), false, plain_offset_, 0, static_cast<int64_t>(plain_.size()));
  ASSERT_TRUE(extracted.ok()) << extracted.error();
  EXPECT_EQ(testsupport::ReadFileString(dest()), plain_);
  ExpectNoLeftovers();
}

// From packed_offset_, a size of 0 reaches the end of the file, so the copy holds both packed_ and
// tail_.
TEST_F(ExtractionTest, PlainSizeZeroCopiesToTheEndOfTheFile) {
  ASSERT_TRUE(package::ExtractEmbeddedFile(source(), dest(), false, packed_offset_, 0, 0).ok());
  EXPECT_EQ(testsupport::ReadFileString(dest()), packed_ + tail_);
}

TEST_F(ExtractionTest, CompressedOutputIsLimitedToSize) {
  struct Case {
    int64_t size;
    int64_t packed_size;
    std::string expected;
  };
  // The last case shows a compressed item of size 0 gives an empty file, whereas a plain item of
  // size 0 runs to the end of the file.
  const Case cases[] = {
      {inflated_size(), packed_size(), inflated_},
      // Output stops at Size even though the stream holds more.
      {1000, packed_size(), inflated_.substr(0, 1000)},
      {inflated_size() - 1, packed_size(), inflated_.substr(0, inflated_.size() - 1)},
      // A stream shorter than Size gives what it holds.
      {inflated_size() + 5000, packed_size(), inflated_},
      // Bytes after the end of the stream inside the range are not part of the file.
      {inflated_size(), packed_size() + 10, inflated_},
      {0, packed_size(), ""},
  };
  // dest() is reused, so each case must replace the previous case's output, and the leftover check
  // after every case catches a temporary name from any one of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " packed " << c.packed_size);
    const base::Status extracted =
        package::ExtractEmbeddedFile(source(), dest(), true, packed_offset_, c.packed_size, c.size);
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    EXPECT_EQ(testsupport::ReadFileString(dest()), c.expected);
    ExpectNoLeftovers();
  }
}

TEST_F(ExtractionTest, FailuresKeepTheOlderFile) {
  std::string damaged = packed_;
  // XOR with 0x5A changes 64 bytes in the middle of the stream, so the header still parses and the
  // damage lies inside the data.
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] ^= 0x5A;
  const std::string damaged_source = dir_ / "damaged.scr";
  WriteFile(damaged_source, damaged);

  struct Case {
    const char* name;
    std::string source;
    bool compressed;
    int64_t offset, packed_size, size;
  };
  // The source's length lets ranges be placed past its end.
  const int64_t file_size = static_cast<int64_t>(std::filesystem::file_size(source()));
  // Not a zlib stream points a compressed read at the random plain_ bytes; the range cases ask for
  // more bytes than the file holds from their offset.
  const Case cases[] = {
      {"truncated stream", source(), true, packed_offset_, packed_size() / 2, inflated_size()},
      {"stream missing its last bytes", source(), true, packed_offset_, packed_size() - 100,
       inflated_size()},
      {"damaged stream", damaged_source, true, 0, static_cast<int64_t>(damaged.size()),
       inflated_size()},
      {"not a zlib stream", source(), true, plain_offset_, 4096, 4096},
      {"compressed range past the end", source(), true, packed_offset_, file_size, 10},
      {"plain range past the end", source(), false, plain_offset_, 0, file_size},
      {"offset past the end", source(), false, file_size + 1, 0, 0},
      {"negative offset", source(), false, -1, 0, 10},
      {"missing source", dir_ / "missing.scr", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten before each case, so every case shows on its own whether a failure touched the
    // destination.
    WriteFile(dest(), "older file");
    const base::Status extracted = package::ExtractEmbeddedFile(c.source, dest(), c.compressed,
                                                                c.offset, c.packed_size, c.size);
    EXPECT_FALSE(extracted.ok());
    EXPECT_FALSE(extracted.error().empty());
    EXPECT_EQ(testsupport::ReadFileString(dest()), "older file");
  }
  // damaged.scr is neither of the two names ExpectNoLeftovers allows, so it is removed first.
  std::filesystem::remove(damaged_source);
  ExpectNoLeftovers();
  // No destination (no private temporary folder) is a failure, not a file in the working
  // directory.
  EXPECT_FALSE(package::ExtractEmbeddedFile(source(), "", false, 0, 0, 5).ok());
}

TEST_F(ExtractionTest, SecondExtractionReplacesTheFirst) {
  ASSERT_TRUE(package::ExtractEmbeddedFile(source(), dest(), true, packed_offset_, packed_size(),
                                           inflated_size())
                  .ok());
  // Five bytes from offset 0 are the head's first five, "MZ pr". Finding only those shows the
  // longer first output was replaced as a whole, not overwritten from the start.
  ASSERT_TRUE(package::ExtractEmbeddedFile(source(), dest(), false, 0, 0, 5).ok());
  EXPECT_EQ(testsupport::ReadFileString(dest()), "MZ pr");
}

TEST_F(ExtractionTest, PlantedLinkAtTheNameIsReplacedNotFollowed) {
  ScratchDir elsewhere;
  const std::string victim = elsewhere / "victim";
  WriteFile(victim, "keep me");
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    std::filesystem::remove(dest());
    // Before each extraction, dest() becomes a symbolic link to a file in another folder.
    ASSERT_EQ(symlink(victim.c_str(), dest().c_str()), 0);
    // packed_size() is passed in the plain run too; the output is still just the first 100 bytes
    // of plain_.
    ASSERT_TRUE(package::ExtractEmbeddedFile(source(), dest(), compressed,
                                             compressed ? packed_offset_ : plain_offset_,
                                             packed_size(), 100)
                    .ok());
    // The link's target keeps its bytes and dest() ends as a regular file: the name was replaced,
    // not written through.
    EXPECT_EQ(testsupport::ReadFileString(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dest()));
    EXPECT_EQ(testsupport::ReadFileString(dest()),
              (compressed ? inflated_ : plain_).substr(0, 100));
  }
}

// The picture decoders' limit, set for one test and put back.
class DecoderLimitGuard {
 public:
  // QImageReader's allocation limit is in megabytes and shared by the whole process, so it is
  // restored when the guard goes out of scope.
  explicit DecoderLimitGuard(int mb) : old_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(mb);
  }
  ~DecoderLimitGuard() { QImageReader::setAllocationLimit(old_); }

 private:
  int old_;
};

// A small stream that inflates to more than its kind may take never reaches the disk: a
// picture is bounded by twice what the picture decoders accept, a sound or clip by the media
// limit. Nothing is written, an older file of the name stays, and no temporary file is left.
TEST(ExtractionLimitTest, ItemsLargerThanTheirKindMayTakeAreRefusedUnwritten) {
  // With SLIDESAVER_MAX_MEDIA_MB at 3 and a decoder limit of 1, media may take 3 MiB and pictures
  // 2 MiB. The 4 MiB item is over both and the 2.5 MiB item falls between, so its outcome shows
  // which limit a kind gets. The source holds the compressed 4 MiB item, the compressed 2.5 MiB
  // item, then the 2.5 MiB item stored plain.
  ScratchDir dir;
  EnvGuard env;
  env.Set("SLIDESAVER_MAX_MEDIA_MB", "3");
  const DecoderLimitGuard decoder_limit(1);  // pictures: 2 MiB
  const int64_t mib = 1024 * 1024;
  const std::string large(static_cast<size_t>(4 * mib), 'x');  // a stream of a few KiB
  const std::string medium(static_cast<size_t>(5 * mib / 2), 'y');
  const std::string packed_large = Compress(large);
  const std::string packed_medium = Compress(medium);
  const std::string source = dir / "saver.scr";
  WriteFile(source, packed_large + packed_medium + medium);
  const int64_t medium_at = static_cast<int64_t>(packed_large.size());
  const int64_t plain_at = medium_at + static_cast<int64_t>(packed_medium.size());

  using Kind = package::EmbeddedKind;
  struct Case {
    Kind kind;
    std::string ext;
    int64_t offset, stored, size;
    bool compressed;
    const std::string* expected;  // null: refused
  };
  const int64_t large_packed = static_cast<int64_t>(packed_large.size());
  const int64_t medium_packed = static_cast<int64_t>(packed_medium.size());
  const int64_t medium_size = static_cast<int64_t>(medium.size());
  // At 2.5 MiB, Logo, Background, ExitBanner, Mask, PreviewPicture and ConfigBanner are refused
  // like pictures, while the melody passes. Slide items follow their extension in any case: .JPG,
  // .Gif and .png are refused, .AVI and .swf pass under the media limit.
  const Case cases[] = {
      {Kind::Melody, ".mid", 0, large_packed, 4 * mib, true, nullptr},
      {Kind::Melody, ".mid", medium_at, medium_packed, medium_size, true, &medium},
      // A stored size of 2 GB is refused at once, whatever the stream holds.
      {Kind::EnterSound, ".wav", 0, large_packed, 2048 * mib, true, nullptr},
      {Kind::Logo, ".png", medium_at, medium_packed, medium_size, true, nullptr},
      {Kind::Background, ".bmp", medium_at, medium_packed, medium_size, true, nullptr},
      {Kind::ExitBanner, ".gif", medium_at, medium_packed, medium_size, true, nullptr},
      {Kind::Mask, ".png", plain_at, medium_size, medium_size, false, nullptr},
      {Kind::PreviewPicture, ".BMP", plain_at, medium_size, medium_size, false, nullptr},
      {Kind::ConfigBanner, ".BMP", plain_at, medium_size, medium_size, false, nullptr},
      {Kind::SlideItem, ".JPG", medium_at, medium_packed, medium_size, true, nullptr},
      {Kind::SlideItem, ".Gif", plain_at, medium_size, medium_size, false, nullptr},
      // A plain item of size 0 runs to the end of the file, and that is what counts.
      {Kind::SlideItem, ".png", plain_at, 0, 0, false, nullptr},
      {Kind::SlideItem, ".AVI", medium_at, medium_packed, medium_size, true, &medium},
      {Kind::SlideItem, ".swf", plain_at, 0, 0, false, &medium},
      {Kind::SlideItem, ".MPG", 0, large_packed, 4 * mib, true, nullptr},
  };
  for (const Case& c : cases) {
    package::EmbeddedRange range;
    range.kind = c.kind;
    range.offset = c.offset;
    range.stored_size = c.stored;
    range.size = c.size;
    range.compressed = c.compressed;
    range.ext = c.ext;
    SCOPED_TRACE(package::DescribeRange(range) + " " + c.ext);
    // The name carries the case's extension, and an older file is put there so a refusal can be
    // seen to leave it.
    const std::string dest = dir / ("SSITEM" + c.ext);
    WriteFile(dest, "older file");
    const base::Status extracted = package::ExtractEmbeddedRange(source, range, dest);
    const std::string& error = extracted.error();
    if (c.expected != nullptr) {
      ASSERT_TRUE(extracted.ok()) << error;
      EXPECT_TRUE(testsupport::ReadFileString(dest) == *c.expected);
    } else {
      EXPECT_FALSE(extracted.ok());
      EXPECT_NE(error.find("more than"), std::string::npos) << error;
      EXPECT_EQ(testsupport::ReadFileString(dest), "older file");
    }
    // Once the destination is removed only saver.scr may remain; any other name is a temporary
    // file the extraction left.
    std::filesystem::remove(dest);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename(), "saver.scr") << "left over";
    }
  }
}

// Unset, empty, zero, negative and non-numeric values all give the default of 1024 MiB; only a
// positive whole number is used, read as megabytes. Pictures get twice the decoders' limit, so 64
// gives 128 MiB.
TEST(ExtractionLimitTest, LimitsFollowTheDecodersAndTheEnvironment) {
  EnvGuard env;
  const int64_t mib = 1024 * 1024;
  struct Case {
    const char* value;  // null: unset
    int64_t expected;
  };
  const Case cases[] = {{nullptr, 1024 * mib}, {"", 1024 * mib},   {"300", 300 * mib},
                        {"0", 1024 * mib},     {"-5", 1024 * mib}, {"12abc", 1024 * mib}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      env.Set("SLIDESAVER_MAX_MEDIA_MB", c.value);
    } else {
      env.Unset("SLIDESAVER_MAX_MEDIA_MB");
    }
    EXPECT_EQ(package::MediaExtractionLimit(), c.expected);
  }
  env.Set("SLIDESAVER_MAX_MEDIA_MB", "300");
  {
    const DecoderLimitGuard limit(64);
    EXPECT_EQ(package::PictureExtractionLimit(), 128 * mib);
  }
  {
    // Decoders without a limit: pictures get the media limit.
    const DecoderLimitGuard limit(0);
    EXPECT_EQ(package::PictureExtractionLimit(), 300 * mib);
  }
  // With both guards gone the decoders' own limit is back, and the picture limit is again twice
  // it.
  EXPECT_EQ(package::PictureExtractionLimit(), 2 * QImageReader::allocationLimit() * mib);
}

TEST(TempFilesTest, NamesGoIntoTheFolderGivenAndExtensionsCannotLeaveIt) {
  // TempFilePath only builds names, so this folder need not exist.
  const std::string folder = "/run/user/1000/slidesaver/run-7-abc/";
  struct Case {
    std::string_view tag, extension;
    std::string expected;
  };
  // Each tag gives a fixed prefix. A slash or NUL in the extension becomes '_', so "/../x" turns
  // into "_.._x" and stays a plain name inside the folder. The string_view is given length 4 so
  // the NUL really is part of the extension.
  const Case cases[] = {
      {package::kSlideTag, ".GIF", folder + "SSIMG.GIF"},
      {package::kMelodyTag, ".mid", folder + "SSSND.mid"},
      {package::kEnterSoundTag, ".wav", folder + "SSSnd.wav"},
      {package::kPreviewFile, "", folder + "SSIMG.BMP"},
      {package::kSlideTag, "/../x", folder + "SSIMG_.._x"},
      {package::kLogoTag, std::string_view("a\0/b", 4), folder + "SSLGa__b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(package::TempFilePath(folder, c.tag, c.extension), c.expected);
  }
  // Without a private folder there is no name: nothing lands in the working directory.
  EXPECT_EQ(package::TempFilePath("", package::kSlideTag, ".GIF"), "");

  // Codes 0 and 1 pick bmp and png; 2 and anything higher, up to 255, give gif.
  EXPECT_EQ(package::MaskFileName(0), "SSMASK.bmp");
  EXPECT_EQ(package::MaskFileName(1), "SSMASK.png");
  EXPECT_EQ(package::MaskFileName(2), "SSMASK.gif");
  EXPECT_EQ(package::MaskFileName(255), "SSMASK.gif");
}

}  // namespace

namespace {

// Copies the characters as unsigned bytes, the form PackageDescription's byte fields take.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A saver written by the package writer and read back: every kind of embedded file comes
// out of it byte for byte, compressed or plain.
TEST(ExtractionOfPackageTest, EmbeddedFilesComeOutWhole) {
  ScratchDir dir;
  // Passed to WriteSaver as its first argument; the test never runs it.
  WriteFile(dir / "runtime", "a run-time that is not really one");
  package::PackageDescription description;
  description.strings.Title = "Test";
  description.trailer.BackgroundExt = ".PNG";
  // Different seeds give each item its own bytes, so a range pointing at the wrong item fails the
  // comparison.
  description.background = Bytes(RandomBytes(300000, 3));
  description.preview_picture = Bytes("BM preview");
  package::SlideEntry packed_slide;
  packed_slide.record.FileExt = ".JPG";
  // The flag beside the bytes marks compression: one slide is compressed and one is plain, so both
  // extraction paths run on a real package.
  packed_slide.media = {Bytes(RandomBytes(700000, 4)), true};
  package::SlideEntry plain_slide;
  plain_slide.record.FileExt = ".AVI";
  plain_slide.media = {Bytes(RandomBytes(600000, 5)), false};
  description.slides = {packed_slide, plain_slide};
  package::MelodyEntry melody;
  melody.record.FileExt = ".mid";
  melody.media = {Bytes(RandomBytes(5000, 6)), true};
  description.melodies = {melody};
  const std::string saver = dir / "test.scr";
  const base::Status written = package::WriteSaver(dir / "runtime", saver, description);
  ASSERT_TRUE(written.ok()) << written.error();
  const auto data = package::ReadPackageFile(saver, package::ReadForm::Full);
  ASSERT_TRUE(data.ok()) << data.error();

  struct Case {
    package::EmbeddedRange range;
    std::vector<uint8_t> expected;
  };
  // The ranges come from the package as read back, so their offsets and sizes are the reader's,
  // not the writer's.
  const Case cases[] = {
      {package::SlideItemRange(data.value(), 0), packed_slide.media.bytes},
      {package::SlideItemRange(data.value(), 1), plain_slide.media.bytes},
      {package::MelodyRange(data.value(), 0), melody.media.bytes},
      {package::SectionRange(data.value(), package::EmbeddedKind::Background),
       description.background},
      {package::SectionRange(data.value(), package::EmbeddedKind::PreviewPicture),
       description.preview_picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(package::DescribeRange(c.range));
    // Named by the range's extension, for example out.JPG for the first slide.
    const std::string dest = dir / ("out" + c.range.ext);
    const base::Status extracted = package::ExtractEmbeddedRange(saver, c.range, dest);
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    const std::string got = testsupport::ReadFileString(dest);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), c.expected);
  }
}

}  // namespace
