/*
 * Checks that the JPEG orientation reader returns the tag's value, 1 to 8, in either TIFF byte
 * order, and returns 1, meaning as stored, for a damaged, absent, out-of-range or misplaced tag
 * and for a missing file. Stream puts the test segments between a start marker and a scan header.
 */
#include "slideshow/ExifOrientation.h"

#include <gtest/gtest.h>

#include <string>

#include "slideshow/ExifTestJpeg.h"

namespace slideshow {
namespace {

int Parse(const std::string& bytes) {
  return ExifOrientationOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// SOI, an APP0 like Qt's writer puts first, then whatever follows, then the image data.
std::string Stream(const std::string& segments) {
  // The lengths are given explicitly because these literals hold zero bytes.
  const std::string app0 = std::string("\xFF\xE0\x00\x06JFIF", 8);
  return std::string("\xFF\xD8", 2) + app0 + segments + std::string("\xFF\xDA\x00\x02", 4);
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrderAfterOtherSegments) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (bool big_endian : {false, true}) {
      EXPECT_EQ(Parse(Stream(testsupport::ExifSegment(orientation, big_endian))), orientation)
          << orientation << (big_endian ? " MM" : " II");
    }
  }
}

TEST(ExifOrientation, AnythingDamagedOrAbsentMeansAsStored) {
  const std::string good = testsupport::ExifSegment(6, false);
  std::string wrong_type = good;
  // Offset 24 is the entry's type field, which comes low byte first in this little-endian segment.
  wrong_type[4 + 6 + 8 + 2 + 2] = 4;  // the entry's type: LONG instead of SHORT
  // Twenty bytes end right after the entry count, so the entry itself is missing.
  std::string cut_segment = good.substr(0, 20);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no EXIF", Stream("")},
      {"orientation 0", Stream(testsupport::ExifSegment(0, false))},
      {"orientation 9", Stream(testsupport::ExifSegment(9, true))},
      {"wrong type", Stream(wrong_type)},
      {"segment cut short", std::string("\xFF\xD8", 2) + cut_segment},
      {"EXIF after the image data", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6) + good},
      {"not a JPEG", good},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.bytes), 1) << c.name;
}

TEST(ExifOrientation, MissingFileMeansAsStored) {
  EXPECT_EQ(ReadExifOrientation("/nonexistent/photo.jpg"), 1);
}

}  // namespace
}  // namespace slideshow
