#pragma once

// Reads a build manifest (JSON, described in docs/manifest.md) into a package description.
// Media paths are relative to the manifest's folder. Every error names the manifest field.

#include <set>
#include <string>
#include <vector>

#include "base/Result.h"
#include "package/format/PackageWriter.h"

namespace saverpack {

// Trailer and record fields the writer computes; a manifest never sets them.
extern const std::set<std::string> kComputedFields;
// Extension fields that a manifest gives with their media entry instead.
extern const std::set<std::string> kSectionExtFields;

// `media_files`, when given, receives the path of every file the manifest names, as read.
[[nodiscard]] base::Result<package::PackageDescription> ReadManifest(
    const std::string& manifest_path, std::vector<std::string>* media_files = nullptr);

// Same, from manifest text; relative media paths are resolved against `base_dir`.
[[nodiscard]] base::Result<package::PackageDescription> ParseManifest(
    const std::string& json_text, const std::string& base_dir,
    std::vector<std::string>* media_files = nullptr);

}  // namespace saverpack
