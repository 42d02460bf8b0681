// Frame size and timeline of Flash movies written at test time, plain and compressed.
#include "slideshow/SwfHeader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/SwfWriter.h"

namespace slideshow {
namespace {

// Each Write goes to a new numbered file in one temporary folder. Cases in a loop therefore never
// read each other's bytes, and the folder is removed with the fixture.
class SwfHeaderTest : public ::testing::Test {
 protected:
  std::string Write(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("m%1.swf").arg(counter_++));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path.toStdString();
  }
  QTemporaryDir dir_;
  int counter_ = 0;
};

TEST_F(SwfHeaderTest, FrameSizeOfPlainAndCompressedMovies) {
  struct Case {
    const char* name;
    int w, h;
    bool compressed;
  };
  // The sizes range from one pixel to 2000 wide, so both small and large rectangle values are read
  // from plain and compressed files.
  for (const Case c : {Case{"plain", 320, 240, false}, Case{"compressed", 640, 480, true},
                       Case{"large compressed", 2000, 1000, true}, Case{"tiny", 1, 1, false}}) {
    SCOPED_TRACE(c.name);
    testsupport::SwfMovie m;
    m.width = c.w;
    m.height = c.h;
    m.compressed = c.compressed;
    m.frames = 2;
    auto size = ReadSwfFrameSize(Write(testsupport::WriteSwf(m)));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, c.w);
    EXPECT_EQ(size->height, c.h);
  }
}

TEST_F(SwfHeaderTest, TwipsAreTruncatedToPixels) {
  // 20 twips to the pixel: 6419 twips is 320.95 pixels, shown as 320.
  QByteArray bytes = testsupport::WriteSwf({});
  // Offset 8 is just past the eight header bytes. The new rectangle must be as long as the one
  // written for 320 by 240, or every byte after it would shift; 4819 twips likewise truncate to
  // 240.
  const QByteArray rect = testsupport::swf_detail::Rect(0, 6419, 0, 4819);
  const QByteArray old_rect = testsupport::swf_detail::Rect(0, 320 * 20, 0, 240 * 20);
  ASSERT_EQ(rect.size(), old_rect.size());
  bytes.replace(8, rect.size(), rect);
  auto size = ReadSwfFrameSize(Write(bytes));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width, 320);
  EXPECT_EQ(size->height, 240);
}

TEST_F(SwfHeaderTest, UnreadableFilesGiveNoSize) {
  testsupport::SwfMovie m;
  m.compressed = true;
  const QByteArray good = testsupport::WriteSwf(m);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Each case fails at a different stage: no bytes at all, a header with nothing after it, a
  // rectangle cut short, a wrong signature, and a compressed body that cannot be decompressed.
  const Case cases[] = {
      {"empty", {}},
      {"header only", good.left(8)},
      {"cut inside the rectangle", testsupport::WriteSwf({}).left(10)},
      {"not a movie", QByteArray("GIF89a and then some more bytes")},
      {"damaged compression", good.left(8) + QByteArray(40, '\x55')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadSwfFrameSize(Write(c.bytes)).has_value());
    // The timeline reader rejects the same files as the frame size reader.
    EXPECT_FALSE(ReadSwfTimeline(Write(c.bytes)).has_value());
  }
  // A path with no file behind it gives no size.
  EXPECT_FALSE(ReadSwfFrameSize((dir_.path() + "/missing.swf").toStdString()).has_value());
}

// The stage colour a movie sets before its first frame: a player paints it from the start.
TEST_F(SwfHeaderTest, TimelineTellsTheStageColour) {
  testsupport::SwfMovie m;
  m.background = QColor(200, 30, 40);
  auto timeline = ReadSwfTimeline(Write(testsupport::WriteSwf(m)));
  ASSERT_TRUE(timeline.has_value());
  ASSERT_TRUE(timeline->background.has_value());
  // 200, 30 and 40 are 0xC8, 0x1E and 0x28, packed with red in the high byte and blue in the low
  // byte.
  EXPECT_EQ(*timeline->background, 0xC81E28u);
}

// A movie cut after its rectangle still tells its frame size, but no player can start it.
TEST_F(SwfHeaderTest, HeaderIsCompleteWithItsFrameRateAndCount) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    testsupport::SwfMovie m;
    m.compressed = compressed;
    EXPECT_TRUE(SwfHeaderComplete(Write(testsupport::WriteSwf(m))));
  }
  const QByteArray plain = testsupport::WriteSwf({});
  // rect is the byte length of the 320 by 240 rectangle, so 8 + rect ends right after it.
  const int rect = testsupport::swf_detail::Rect(0, 320 * 20, 0, 240 * 20).size();
  // 12 bytes: signature, version, length and a 4-byte rectangle.
  const QByteArray twelve =
      QByteArray("FWS\x06\x0c\x00\x00\x00", 8) + QByteArray("\x30\x0a\x00\xa0", 4);
  const std::string cut_after_rect = Write(plain.left(8 + rect));
  EXPECT_TRUE(ReadSwfFrameSize(cut_after_rect).has_value());
  EXPECT_FALSE(SwfHeaderComplete(cut_after_rect));
  // Three of the four bytes after the rectangle are not enough; the fourth completes the header's
  // frame rate and frame count.
  EXPECT_FALSE(SwfHeaderComplete(Write(plain.left(8 + rect + 3))));
  EXPECT_TRUE(SwfHeaderComplete(Write(plain.left(8 + rect + 4))));
  // This file has a rectangle but nothing after it, so it is incomplete too.
  EXPECT_FALSE(SwfHeaderComplete(Write(twelve)));
  EXPECT_FALSE(SwfHeaderComplete(Write(QByteArray("GIF89a and then some more bytes"))));
  EXPECT_FALSE(SwfHeaderComplete((dir_.path() + "/missing.swf").toStdString()));
}

TEST_F(SwfHeaderTest, TimelineTellsWhenTheMovieStops) {
  struct Case {
    const char* name;
    bool stop_at_end;
    bool compressed;
    int expected_stop_frame;
    std::optional<int> expected_ms;
  };
  // 47 frames at 24 per second is 1958.3 ms, so 1958 is that time with the fraction dropped; 47 is
  // the index of the 48th frame counted from 0. A looping movie has no stop frame (-1) and no play
  // length.
  const Case cases[] = {
      {"stops on its last frame", true, false, 47, 1958},
      {"compressed, stops", true, true, 47, 1958},
      {"loops", false, false, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::SwfMovie m;  // 48 frames at 24 per second
    m.stop_at_end = c.stop_at_end;
    m.compressed = c.compressed;
    auto t = ReadSwfTimeline(Write(testsupport::WriteSwf(m)));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->frame_count, 48);
    EXPECT_DOUBLE_EQ(t->frame_rate, 24.0);
    EXPECT_EQ(t->stop_frame, c.expected_stop_frame);
    EXPECT_EQ(t->PlayLengthMs(), c.expected_ms);
  }
}

TEST_F(SwfHeaderTest, ScriptsThatJumpMakeTheEndUnknown) {
  QByteArray bytes = testsupport::WriteSwf({});
  // Turn the final stop action into a jump back to frame 0 (GotoFrame 0, then stop).
  const QByteArray stop = testsupport::swf_detail::Tag(12, QByteArray("\x07\x00", 2));
  const QByteArray go =
      testsupport::swf_detail::Tag(12, QByteArray("\x81\x02\x00\x00\x00\x07\x00", 7));
  // The last stop tag is the one at the movie's end. ASSERT_GT fails if none is found (-1) or if
  // it sits at offset 0.
  const int at = bytes.lastIndexOf(stop);
  ASSERT_GT(at, 0);
  bytes.replace(at, stop.size(), go);
  auto t = ReadSwfTimeline(Write(bytes));
  ASSERT_TRUE(t.has_value());
  // Once the script can jump back, the reader reports no stop frame.
  EXPECT_EQ(t->stop_frame, -1);
}

}  // namespace
}  // namespace slideshow
