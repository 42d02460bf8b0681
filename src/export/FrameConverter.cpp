#include "export/FrameConverter.h"

#include <cstring>

namespace showexport {
namespace {

// The composer and the converter take turns on the main thread, while the encoder has
// threads of its own; two bands keep the conversion short on a small machine.
constexpr guint kConverterThreads = 2;

GstCaps* RawCaps(GstVideoFormat format, int width, int height, int fps) {
  return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING,
                             gst_video_format_to_string(format), "width", G_TYPE_INT, width,
                             "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1,
                             "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
}

}  // namespace

FrameConverter::~FrameConverter() {
  if (converter_) gst_video_converter_free(converter_);
  if (pool_) {
    gst_buffer_pool_set_active(pool_, FALSE);
    gst_object_unref(pool_);
  }
}

base::Result<std::unique_ptr<FrameConverter>> FrameConverter::Create(GstVideoFormat format,
                                                                     int width, int height,
                                                                     int fps) {
  using Created = base::Result<std::unique_ptr<FrameConverter>>;
  std::unique_ptr<FrameConverter> c(new FrameConverter());
  // Both ends described by caps without colorimetry, as the encoding pipeline negotiated
  // them with videoconvert: the defaults for the size then apply, as they did there.
  GstCaps* in_caps = RawCaps(GST_VIDEO_FORMAT_BGRx, width, height, fps);
  GstCaps* out_caps = RawCaps(format, width, height, fps);
  const bool described = gst_video_info_from_caps(&c->in_info_, in_caps) &&
                         gst_video_info_from_caps(&c->out_info_, out_caps);
  gst_caps_unref(in_caps);
  if (!described) {
    gst_caps_unref(out_caps);
    return Created::Error("cannot describe frames of " + std::to_string(width) + "x" +
                          std::to_string(height));
  }
  if (format != GST_VIDEO_FORMAT_BGRx) {
    // Two bands give other chroma rows than one where the frame's height is not a multiple
    // of 4 (GStreamer 1.22 splits within a pair of chroma rows there): such frames are
    // converted whole, as videoconvert converts them.
    const bool subsampled = GST_VIDEO_FORMAT_INFO_H_SUB(c->out_info_.finfo, 1) > 0;
    const guint threads = subsampled && height % 4 != 0 ? 1 : kConverterThreads;
    // videoconvert's defaults: Bayer dithering at a quantizer of 1 (none at 8 bits) and the
    // linear chroma filter.
    GstStructure* config =
        gst_structure_new("GstVideoConvertConfig", GST_VIDEO_CONVERTER_OPT_DITHER_METHOD,
                          GST_TYPE_VIDEO_DITHER_METHOD, GST_VIDEO_DITHER_BAYER,
                          GST_VIDEO_CONVERTER_OPT_DITHER_QUANTIZATION, G_TYPE_UINT, 1u,
                          GST_VIDEO_CONVERTER_OPT_CHROMA_RESAMPLER_METHOD,
                          GST_TYPE_VIDEO_RESAMPLER_METHOD, GST_VIDEO_RESAMPLER_METHOD_LINEAR,
                          GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads, nullptr);
    c->converter_ = gst_video_converter_new(&c->in_info_, &c->out_info_, config);
    if (!c->converter_) {
      gst_caps_unref(out_caps);
      return Created::Error(std::string("cannot convert frames to ") +
                            gst_video_format_to_string(format));
    }
  }
  // No upper bound here: the encoder bounds how many frames wait, and buffers it has let go
  // come back for the next frames.
  c->pool_ = gst_buffer_pool_new();
  GstStructure* pool_config = gst_buffer_pool_get_config(c->pool_);
  gst_buffer_pool_config_set_params(pool_config, out_caps,
                                    static_cast<guint>(GST_VIDEO_INFO_SIZE(&c->out_info_)), 0, 0);
  gst_caps_unref(out_caps);
  if (!gst_buffer_pool_set_config(c->pool_, pool_config) ||
      !gst_buffer_pool_set_active(c->pool_, TRUE)) {
    return Created::Error("cannot set up the frame buffers");
  }
  return c;
}

GstCaps* FrameConverter::OutputCaps() const { return gst_video_info_to_caps(&out_info_); }

GstBuffer* FrameConverter::Convert(const gfx::Bitmap32& frame) {
  GstBuffer* out = nullptr;
  if (gst_buffer_pool_acquire_buffer(pool_, &out, nullptr) != GST_FLOW_OK) return nullptr;
  const size_t in_bytes = GST_VIDEO_INFO_SIZE(&in_info_);
  if (!converter_) {
    GstMapInfo map;
    gst_buffer_map(out, &map, GST_MAP_WRITE);
    std::memcpy(map.data, frame.Bits(), in_bytes);  // rows lie back to back in both
    gst_buffer_unmap(out, &map);
    return out;
  }
  // The bitmap lent to the converter as it is, without a copy.
  GstBuffer* in =
      gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<gfx::Pixel*>(frame.Bits()),
                                  in_bytes, 0, in_bytes, nullptr, nullptr);
  GstVideoFrame in_frame;
  GstVideoFrame out_frame;
  const bool mapped = gst_video_frame_map(&in_frame, &in_info_, in, GST_MAP_READ);
  if (mapped && gst_video_frame_map(&out_frame, &out_info_, out, GST_MAP_WRITE)) {
    gst_video_converter_frame(converter_, &in_frame, &out_frame);
    gst_video_frame_unmap(&out_frame);
  } else {
    gst_buffer_unref(out);
    out = nullptr;
  }
  if (mapped) gst_video_frame_unmap(&in_frame);
  gst_buffer_unref(in);
  return out;
}

}  // namespace showexport
