/*
 * Picks the export container from the output path and checks that the GStreamer registry can build
 * every element that container's pipeline uses. FormatForOutput looks only at a trailing slash or
 * the lowercased extension. RequiredElements lists six shared elements, then four for the
 * container; MissingElement walks that list in order, so a missing shared element is reported
 * before a container-specific one. DebianPackageOf maps one element name to a package for the
 * message.
 */
#include "export/OutputFormat.h"

#include <gst/gst.h>

#include <algorithm>
#include <cctype>

namespace showexport {
namespace {

std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // Only a dot after the last slash counts: "clips.v2/show" gives empty, "Show.MP4" gives "mp4",
  // and "show." gives empty as well.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

std::optional<OutputFormat> FormatForOutput(const std::string& output) {
  if (output.empty()) return std::nullopt;
  // Checked before the extension, so "out.mp4/" is a PNG folder.
  if (output.back() == '/') return OutputFormat{Container::kPngFolder, "PNG frames and a WAV file"};
  const std::string ext = LowerExtension(output);
  if (ext == "mp4") return OutputFormat{Container::kMp4, "H.264 + AAC in MP4"};
  if (ext == "webm") return OutputFormat{Container::kWebm, "VP9 + Opus in WebM"};
  if (ext == "mkv") return OutputFormat{Container::kMatroska, "FFV1 + FLAC in Matroska (lossless)"};
  return std::nullopt;
}

std::vector<std::string> RequiredElements(Container container) {
  std::vector<std::string> core = {"appsrc",        "videoconvert", "audioconvert",
                                   "audioresample", "queue",        "decodebin"};
  std::vector<std::string> own;
  switch (container) {
    case Container::kMp4:
      own = {"x264enc", "avenc_aac", "mp4mux", "fdsink"};
      break;
    case Container::kWebm:
      own = {"vp9enc", "opusenc", "webmmux", "fdsink"};
      break;
    case Container::kMatroska:
      own = {"avenc_ffv1", "flacenc", "matroskamux", "fdsink"};
      break;
    case Container::kPngFolder:
      own = {"pngenc", "multifilesink", "wavenc", "filesink"};
      break;
  }
  core.insert(core.end(), own.begin(), own.end());
  return core;
}

std::string DebianPackageOf(const std::string& element) {
  if (element == "x264enc") return "gstreamer1.0-plugins-ugly";
  if (element == "avenc_aac" || element == "avenc_ffv1") return "gstreamer1.0-libav";
  if (element == "vp9enc" || element == "flacenc" || element == "mp4mux" || element == "webmmux" ||
      element == "matroskamux" || element == "pngenc" || element == "wavenc" ||
      element == "multifilesink")
    return "gstreamer1.0-plugins-good";
  if (element == "fdsink" || element == "filesink" || element == "queue")
    return "libgstreamer1.0-0";
  // Every name not matched above, including appsrc, decodebin and the converters, falls to this
  // package.
  return "gstreamer1.0-plugins-base";
}

std::string MissingElement(Container container) {
  for (const std::string& name : RequiredElements(container)) {
    GstElementFactory* factory = gst_element_factory_find(name.c_str());
    if (!factory) return name;
    // The found factory holds a reference, released at once, since only its existence matters.
    gst_object_unref(factory);
  }
  return {};
}

}  // namespace showexport
