#pragma once

// The kinds of file a show is exported to, chosen by the output name, and the GStreamer
// elements each needs.

#include <optional>
#include <string>
#include <vector>

namespace showexport {

enum class Container { kMp4, kWebm, kMatroska, kPngFolder };

struct OutputFormat {
  Container container = Container::kMp4;
  std::string description;  // "H.264 + AAC in MP4", for messages
};

// By the name's extension (case ignored); a name ending in "/" is a folder of PNG frames.
// Nothing for any other name.
std::optional<OutputFormat> FormatForOutput(const std::string& output);

// The elements the format's pipeline is built from, beyond the core ones.
std::vector<std::string> RequiredElements(Container container);

// The Debian package that installs a GStreamer element, for the message about a missing one.
std::string DebianPackageOf(const std::string& element);

// The first required element this GStreamer cannot make, or empty.
std::string MissingElement(Container container);

}  // namespace showexport
