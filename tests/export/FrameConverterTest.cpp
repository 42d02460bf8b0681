// Our frames converted for the encoders give the very bytes GStreamer's videoconvert gives
// for them, so converting ahead of the encoder changes no pixel of any export.
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gst/video/video.h>

#include "export/FrameConverter.h"

namespace showexport {
namespace {

// A picture with what a conversion can get wrong: smooth gradients, noise (neighbours that
// differ for the chroma filter) and pure black and white.
gfx::Bitmap32 TestPicture(int w, int h) {
  gfx::Bitmap32 picture(w, h);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t r, g, b;
      if (y < h / 3) {
        r = x * 255 / w, g = y * 255 / h, b = (x + y) & 255;
      } else if (y < 2 * h / 3) {
        r = random() & 255, g = random() & 255, b = random() & 255;
      } else {
        r = g = b = (x / 8) % 2 ? 255 : 0;
      }
      picture.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
    }
  }
  return picture;
}

// The picture's bytes in `buffer`, plane by plane, without the padding at the rows' ends
// (never written, by either converter).
std::vector<uint8_t> PictureBytes(const GstVideoInfo& info, GstBuffer* buffer) {
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return {};
  std::vector<uint8_t> bytes;
  for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
    // In these formats, a plane's first component has the plane's number.
    const int row_bytes =
        GST_VIDEO_FRAME_COMP_WIDTH(&frame, plane) * GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, plane);
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
    for (int y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane); ++y) {
      const uint8_t* row =
          data + static_cast<size_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
      bytes.insert(bytes.end(), row, row + row_bytes);
    }
  }
  gst_video_frame_unmap(&frame);
  return bytes;
}

// The picture videoconvert makes of `picture` in `format`, or empty.
std::vector<uint8_t> ThroughVideoconvert(const gfx::Bitmap32& picture, const char* format,
                                         const GstVideoInfo& info) {
  const std::string description = std::string("appsrc name=src ! videoconvert ! video/x-raw,") +
                                  "format=" + format + " ! appsink name=sink sync=false";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  if (!pipeline) return {};
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                      G_TYPE_INT, picture.Width(), "height", G_TYPE_INT,
                                      picture.Height(), "framerate", GST_TYPE_FRACTION, 30, 1,
                                      "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
  g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
  gst_caps_unref(caps);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  const size_t bytes = static_cast<size_t>(picture.Width()) * picture.Height() * 4;
  GstBuffer* in = gst_buffer_new_memdup(picture.Bits(), bytes);
  GST_BUFFER_PTS(in) = 0;
  gst_app_src_push_buffer(GST_APP_SRC(src), in);
  gst_app_src_end_of_stream(GST_APP_SRC(src));
  std::vector<uint8_t> out;
  if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND)) {
    out = PictureBytes(info, gst_sample_get_buffer(sample));
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(src);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  return out;
}

struct ConversionCase {
  GstVideoFormat format;
  int width;
  int height;
};

class FrameConverterTest : public ::testing::TestWithParam<ConversionCase> {
 protected:
  void SetUp() override {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  }
};

TEST_P(FrameConverterTest, GivesVideoconvertsBytesFrameAfterFrame) {
  const ConversionCase c = GetParam();
  const char* format = gst_video_format_to_string(c.format);
  base::Result<std::unique_ptr<FrameConverter>> created =
      FrameConverter::Create(c.format, c.width, c.height, 30);
  ASSERT_TRUE(created.ok()) << created.error();
  FrameConverter* converter = created.value().get();
  GstVideoInfo info;
  GstCaps* caps = converter->OutputCaps();
  ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
  gst_caps_unref(caps);
  EXPECT_EQ(converter->FrameBytes(), GST_VIDEO_INFO_SIZE(&info));

  // Two different frames in a row: the second must not keep anything of the first in a
  // reused buffer.
  gfx::Bitmap32 first(c.width, c.height);
  first.Clear(0xFFFFFFFFu);
  GstBuffer* held = converter->Convert(first);
  ASSERT_NE(held, nullptr);
  gst_buffer_unref(held);
  const gfx::Bitmap32 picture = TestPicture(c.width, c.height);
  GstBuffer* converted = converter->Convert(picture);
  ASSERT_NE(converted, nullptr);
  const std::vector<uint8_t> ours = PictureBytes(info, converted);
  gst_buffer_unref(converted);

  const std::vector<uint8_t> reference = ThroughVideoconvert(picture, format, info);
  ASSERT_FALSE(reference.empty()) << format;
  ASSERT_EQ(ours.size(), reference.size()) << format;
  size_t first_difference = 0;
  while (first_difference < ours.size() && ours[first_difference] == reference[first_difference])
    ++first_difference;
  EXPECT_EQ(first_difference, ours.size())
      << format << ": the bytes differ from byte " << first_difference << " on";
}

// H.264 and VP9 at a high-definition size (another colour matrix than small sizes) and at
// a small one whose width is no multiple of 4; PNG frames; the lossless BGRx.
INSTANTIATE_TEST_SUITE_P(Formats, FrameConverterTest,
                         ::testing::Values(ConversionCase{GST_VIDEO_FORMAT_I420, 1280, 720},
                                           ConversionCase{GST_VIDEO_FORMAT_I420, 322, 242},
                                           ConversionCase{GST_VIDEO_FORMAT_RGB, 322, 242},
                                           ConversionCase{GST_VIDEO_FORMAT_BGRx, 64, 48}),
                         [](const ::testing::TestParamInfo<ConversionCase>& info) {
                           return std::string(gst_video_format_to_string(info.param.format)) + "_" +
                                  std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace showexport
