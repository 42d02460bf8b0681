/*
 * Feeds damaged copies of one valid saver to the package reader. Each case builds a fresh Saver
 * from RichDescription and keeps the layout the reader found before any damage. It then overwrites
 * trailer fields, table records or whole byte runs. Damage to the trailer or strings must become
 * an error naming the broken field, and damage to one table record must cost only that record's
 * file. A seeded random sweep checks that any accepted package describes only ranges inside its
 * body or lists them as unusable.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "PackageFixture.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "package/format/RecordCodec.h"

namespace package {
namespace {

// A valid saver and where its parts are, so each case can damage exactly one thing.
struct Saver {
  std::vector<uint8_t> file;
  PackageData layout;  // as read before any damage

  // Trailer and magic occupy the last kTailSize bytes, so this points at the trailer's first
  // field, PackageSize, which SetTrailer writes at offset 0.
  uint8_t* Trailer() { return file.data() + file.size() - kTailSize; }
  // Absolute file position of a record: package start, plus the table's offset inside the package,
  // plus index times record size. layout comes from the undamaged read, so this stays valid as
  // long as damage only overwrites bytes.
  uint8_t* TableRecord(Section table, int index, int record_size) {
    return file.data() + layout.package_start + SectionOffset(layout.trailer, table) +
           static_cast<int64_t>(index) * record_size;
  }
  // Writes one 32-bit trailer field at its byte offset, low byte first, as the layout test shows
  // for PackageSize.
  void SetTrailer(int offset, int32_t value) { StoreI32(Trailer() + offset, value); }
};

// Uses EXPECT instead of ASSERT because gtest's fatal assertions only work in functions returning
// void; a build or read failure is still reported.
Saver MakeSaver() {
  auto package = BuildPackage(testing::RichDescription());
  EXPECT_TRUE(package.ok());
  Saver saver{testing::SaverBytes(package.value()), {}};
  MemoryByteSource source(saver.file);
  auto read = ReadPackage(source, ReadForm::Full);
  EXPECT_TRUE(read.ok());
  saver.layout = read.value();
  return saver;
}

TEST(PackageReaderHostile, DamagedPackagesAreErrorsThatSayWhat) {
  struct Case {
    const char* name;
    std::function<void(Saver&)> damage;
    const char* message;
  };
  // Each trailer case writes one field at its byte offset, and the expected message names that
  // field, for example offset 8 with ItemCount and offset 40 with MaskTableSize. Erasing 4097
  // bytes from the front removes the 4096 program bytes and the package's first byte, so
  // PackageSize then exceeds what remains.
  const Case cases[] = {
      {"shorter than the trailer", [](Saver& s) { s.file.resize(kTailSize - 1); }, "too small"},
      {"empty file", [](Saver& s) { s.file.clear(); }, "too small"},
      {"wrong magic", [](Saver& s) { s.file.back() ^= 0x20; }, "magic"},
      {"package cut at the front",
       [](Saver& s) { s.file.erase(s.file.begin(), s.file.begin() + 4096 + 1); }, "PackageSize"},
      {"PackageSize larger than the file",
       [](Saver& s) { s.SetTrailer(0, static_cast<int32_t>(s.file.size()) + 1); }, "PackageSize"},
      {"PackageSize below trailer and magic", [](Saver& s) { s.SetTrailer(0, kTailSize - 1); },
       "PackageSize"},
      {"negative PackageSize", [](Saver& s) { s.SetTrailer(0, -1); }, "PackageSize"},
      {"negative section size", [](Saver& s) { s.SetTrailer(40, -16); }, "MaskTableSize"},
      {"section past the body", [](Saver& s) { s.SetTrailer(60, 0x7FFFFFFF); }, "run past"},
      {"negative inflated size", [](Saver& s) { s.SetTrailer(36, -1); }, "BackgroundSize"},
      {"negative ItemCount", [](Saver& s) { s.SetTrailer(8, -1); }, "ItemCount"},
      {"absurd ItemCount", [](Saver& s) { s.SetTrailer(8, 0x7FFFFFFF); }, "ItemCount"},
      {"MaskCount beyond its table", [](Saver& s) { s.SetTrailer(16, 3); }, "MaskCount"},
      {"absurd MelodyCount", [](Saver& s) { s.SetTrailer(12, 2000000000); }, "MelodyCount"},
      {"absurd EnterSoundCount", [](Saver& s) { s.SetTrailer(84, 0x40000000); }, "EnterSoundCount"},
      {"strings run past the body",
       [](Saver& s) {
         // Title claims 65535 bytes; the lengths read after it come from text and overrun.
         uint8_t* title = s.file.data() + s.layout.package_start +
                          SectionOffset(s.layout.trailer, Section::Strings);
         // Both bytes of the two-byte length become 0xFF, which gives 65535, the largest length a
         // string can claim.
         title[0] = title[1] = 0xFF;
       },
       "strings"},
  };
  for (const Case& c : cases) {
    // A fresh saver per case keeps damage from piling up across cases.
    Saver saver = MakeSaver();
    c.damage(saver);
    MemoryByteSource source(saver.file);
    auto read = ReadPackage(source, ReadForm::Full);
    EXPECT_FALSE(read.ok()) << c.name;
    // Only a substring is required, so the message may carry more context around the field name.
    EXPECT_NE(read.error().find(c.message), std::string::npos) << c.name << ": " << read.error();
  }
}

// A record whose data lies outside the package costs only its own file: the package still
// reads, the record stays in its table, and the file is listed as unusable.
TEST(PackageReaderHostile, BadRecordMakesOnlyItsOwnFileUnusable) {
  struct Case {
    const char* name;
    std::function<void(Saver&)> damage;
    const char* message;
  };
  // Slide records are damaged at +0, their data offset, and at +4, their DataSize; masks are
  // damaged at +8, their PackedSize. 0x7FFFFF00 and 1 << 30 lie past any file this test builds,
  // and -5 points before the package.
  const Case cases[] = {
      {"slide data past the end",
       [](Saver& s) {
         StoreI32(s.TableRecord(Section::ItemTable, 1, kSlideItemRecordSize), 0x7FFFFF00);
       },
       "slide item 1"},
      {"slide data before the package",
       [](Saver& s) { StoreI32(s.TableRecord(Section::ItemTable, 0, kSlideItemRecordSize), -5); },
       "slide item 0"},
      {"slide DataSize negative",
       [](Saver& s) {
         StoreI32(s.TableRecord(Section::ItemTable, 0, kSlideItemRecordSize) + 4, -1);
       },
       "slide item 0"},
      {"slide stored past the end",
       [](Saver& s) {
         StoreI32(s.TableRecord(Section::ItemTable, 2, kSlideItemRecordSize) + 4, 0x7FFFFFF0);
       },
       "slide item 2"},
      {"mask PackedSize past the end",
       [](Saver& s) {
         StoreI32(s.TableRecord(Section::MaskTable, 0, kMaskRecordSize) + 8, 1 << 30);
       },
       "mask 0"},
      {"enter sound offset past the end",
       [](Saver& s) {
         // An offset equal to PackageSize puts the sound's data where the package ends, outside
         // the body.
         StoreI32(s.TableRecord(Section::EnterSoundTable, 0, kEnterSoundRecordSize),
                  static_cast<int32_t>(s.layout.trailer.PackageSize));
       },
       "enter sound 0"},
      {"melody offset into the trailer",
       [](Saver& s) {
         // PackageSize minus the melody section offset minus kTailSize, plus one: counted from the
         // melody section, this lands one byte past the body end, inside the trailer.
         StoreI32(
             s.TableRecord(Section::MelodySection, 1, kMelodyRecordSize),
             s.layout.trailer.PackageSize -
                 static_cast<int32_t>(SectionOffset(s.layout.trailer, Section::MelodySection)) -
                 kTailSize + 1);
       },
       "melody 1"},
  };
  for (const Case& c : cases) {
    Saver saver = MakeSaver();
    c.damage(saver);
    MemoryByteSource source(saver.file);
    auto read = ReadPackage(source, ReadForm::Full);
    // ASSERT rather than EXPECT, because the checks below read the value.
    ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
    const PackageData& d = read.value();
    ASSERT_EQ(d.unusable_files.size(), 1u) << c.name;
    // rfind from position 0 only matches at the start, so the entry must begin with the damaged
    // record's name.
    EXPECT_EQ(d.unusable_files[0].rfind(c.message, 0), 0u) << c.name << ": " << d.unusable_files[0];
    // The damaged record is still decoded and kept, so table lengths match the intact read.
    EXPECT_EQ(d.items.size(), saver.layout.items.size()) << c.name;
    EXPECT_EQ(d.masks.size(), saver.layout.masks.size()) << c.name;
    // Every other file is as before and usable.
    size_t usable = 0;
    // CheckRange returns an empty string for a usable range. Counting those must give one fewer
    // than the intact saver lists.
    for (const EmbeddedRange& r : ListEmbeddedFiles(d)) usable += CheckRange(d, r).empty();
    EXPECT_EQ(usable, ListEmbeddedFiles(saver.layout).size() - 1) << c.name;
  }
  // Control case: the undamaged saver reports no unusable files, so the single entry above comes
  // from the damage.
  const Saver whole = MakeSaver();
  MemoryByteSource intact(whole.file);
  EXPECT_TRUE(ReadPackage(intact, ReadForm::Full).value().unusable_files.empty());
}

TEST(PackageReaderHostile, ReadPackageStringStopsAtTheLimit) {
  // A two-byte little-endian length 3 and the text abc, then a length of 0xFFFF and one more byte.
  // The limit is an exclusive end position.
  const std::vector<uint8_t> bytes = {3, 0, 'a', 'b', 'c', 0xFF, 0xFF, 'x'};
  MemoryByteSource source(bytes);
  int64_t position = 0;
  std::string text;
  ASSERT_TRUE(ReadPackageString(source, &position, 8, &text));
  EXPECT_EQ(text, "abc");
  // Success moves the position past the length and the text: 2 + 3 = 5.
  EXPECT_EQ(position, 5);
  EXPECT_FALSE(ReadPackageString(source, &position, 8, &text));  // claims 65535 bytes
  position = 0;
  // Length 3 at position 0 needs bytes 2 to 4, but limit 4 excludes byte 4.
  EXPECT_FALSE(ReadPackageString(source, &position, 4, &text));  // limit inside the text
  position = 7;
  // Only byte 7 remains before limit 8.
  EXPECT_FALSE(ReadPackageString(source, &position, 8, &text));  // no room for the length
}

// Random damage to a valid saver: whatever the reader accepts must still describe only
// ranges inside the file's package body, or list them as unusable, and tables that fit
// their sections.
// SLIDESAVER_SWEEP_CASE=n reruns a single case.
TEST(PackageReaderHostile, CorruptionSweepNeverAcceptsOutOfFileRanges) {
  // All damage starts from this one build. trailer_at, tables_at and tables_end are positions in
  // the undamaged file and only aim the damage, since truncation can shift the real positions.
  const Saver original = MakeSaver();
  const int64_t trailer_at = static_cast<int64_t>(original.file.size()) - kTailSize;
  const int64_t tables_at =
      original.layout.package_start + SectionOffset(original.layout.trailer, Section::ItemTable);
  const int64_t tables_end =
      original.layout.package_start + SectionOffset(original.layout.trailer, Section::Background);
  // Mixes zero and ±1, the signed 32-bit extremes, values around kTailSize, the string limit
  // 65535, the default program size 4096 and large offsets.
  const int32_t interesting[] = {0,          -1,        1,          kTailSize, kTailSize - 1,
                                 0x7FFFFFFF, INT32_MIN, 0x40000000, 840,       65535,
                                 4096,       -840,      0x7FFFFF00, 100000};

  // Cases 0 to 4000 run by default. The environment variable pins first and last to one seed, so a
  // failure can be rerun alone.
  int first = 0, last = 4000;
  if (const char* one = std::getenv("SLIDESAVER_SWEEP_CASE")) first = last = std::atoi(one);
  int accepted = 0;
  for (int n = first; n <= last; ++n) {
    // Seeding with the case number makes each case's damage repeatable.
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::vector<uint8_t> file = original.file;
    // One to four damages per case.
    const int damages = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < damages; ++k) {
      const uint32_t kind = rng() % 6;
      if (kind == 0) {  // truncate the front or the back
        // cut ranges from 0 to the full size, so the file may end up empty or untouched.
        const size_t cut = rng() % (file.size() + 1);
        if (rng() % 2)
          file.erase(file.begin(), file.begin() + cut);
        else
          file.resize(cut);
      } else if (file.size() >= 4) {
        // Aim at the trailer and the tables, where damage changes meaning.
        int64_t at;
        // Kinds 1 and 2 hit the trailer while the file still reaches past trailer_at plus the
        // trailer. Kind 3 hits the table sections while they are still present. Other kinds, and
        // files too short for the aim, fall back to any position.
        if (kind <= 2 && static_cast<int64_t>(file.size()) > trailer_at + kTrailerSize) {
          // Picks one of kTrailerSize / 4 word slots and multiplies by 4, so each write starts on
          // a four-byte boundary.
          at = trailer_at + (rng() % (kTrailerSize / 4)) * 4;
        } else if (kind == 3 && static_cast<int64_t>(file.size()) >= tables_end) {
          at = tables_at + rng() % (tables_end - tables_at);
        } else {
          at = rng() % file.size();
        }
        // Clamping leaves room for a four-byte write; the enclosing branch guarantees at least
        // four bytes.
        at = std::min<int64_t>(at, static_cast<int64_t>(file.size()) - 4);
        // Kind 4 flips one bit; kinds 1, 2, 3 and 5 write one value from the list.
        if (kind == 4)
          file[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        else
          StoreI32(file.data() + at, interesting[rng() % std::size(interesting)]);
      }
    }

    // The trace prints the variable setting that reruns this exact case.
    SCOPED_TRACE("SLIDESAVER_SWEEP_CASE=" + std::to_string(n));
    MemoryByteSource source(file);
    // The same damaged bytes go through both forms. A rejection only has to carry a non-empty
    // message.
    for (ReadForm form : {ReadForm::ConfigOnly, ReadForm::Full}) {
      auto read = ReadPackage(source, form);
      if (!read.ok()) {
        EXPECT_FALSE(read.error().empty());
        continue;
      }
      const PackageData& d = read.value();
      // The body ends where trailer and magic begin, and every position the reader reports must
      // lie at or before it.
      const int64_t body_end = d.file_size - kTailSize;
      ASSERT_GE(d.package_start, 0);
      ASSERT_LE(d.package_start, body_end);
      ASSERT_LE(d.package_start + SectionOffset(d.trailer, Section::Strings), body_end);
      // The configuration form reads no tables, so only the package start and the strings position
      // are checked for it.
      if (form == ReadForm::ConfigOnly) continue;
      // Only full-form acceptances count toward the final check.
      ++accepted;
      // The slide count must equal ItemCount exactly, and every decoded table must fit the size
      // field of its section.
      EXPECT_EQ(d.items.size(), static_cast<size_t>(d.trailer.ItemCount));
      EXPECT_LE(static_cast<int64_t>(d.items.size()) * kSlideItemRecordSize,
                d.trailer.ItemTableSize);
      EXPECT_LE(static_cast<int64_t>(d.masks.size()) * kMaskRecordSize, d.trailer.MaskTableSize);
      EXPECT_LE(static_cast<int64_t>(d.enter_sounds.size()) * kEnterSoundRecordSize,
                d.trailer.EnterSoundTableSize);
      EXPECT_LE(static_cast<int64_t>(d.melodies.size()) * kMelodyRecordSize,
                d.trailer.MelodySectionSize);
      size_t unusable = 0;
      for (const EmbeddedRange& r : ListEmbeddedFiles(d)) {
        // A non-empty message means the range failed its check and must not be inspected further.
        // Usable ranges must start at or after the package and end by the body end.
        if (!CheckRange(d, r).empty()) {
          ++unusable;  // listed as unusable and never extracted
          continue;
        }
        ASSERT_GE(r.offset, d.package_start) << DescribeRange(r);
        ASSERT_GE(r.stored_size, 0) << DescribeRange(r);
        ASSERT_GE(r.size, 0) << DescribeRange(r);
        ASSERT_LE(r.offset + r.stored_size, body_end) << DescribeRange(r);
      }
      // The counts must agree, one unusable_files entry for each range that failed CheckRange.
      EXPECT_EQ(unusable, d.unusable_files.size());
    }
  }
  // The sweep must exercise acceptance too, or it proves nothing about the range checks.
  if (first != last) {
    // Only the full sweep applies this, since a single rerun case may well be rejected.
    EXPECT_GT(accepted, 0);
  }
}

}  // namespace
}  // namespace package
