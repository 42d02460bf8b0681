// saverpack extract FILE -o DIR
//
// Writes every embedded file under a readable name (slide-001.jpg, mask-002.png,
// background.jpg, ...; numbered from 001 in table order) and a manifest.json that builds the
// same package again.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/AtomicFile.h"
#include "package/Extraction.h"
#include "package/format/EmbeddedRanges.h"
#include "package/format/PackageReader.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/Manifest.h"
#include "saverpack/PackageJson.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "extract";

namespace fs = std::filesystem;
using package::EmbeddedKind;
using package::EmbeddedRange;

// The extension a package gives a file comes from outside: keep letters and digits only, so
// it can never add a path separator or hide the name.
std::string SafeExtension(const std::string& ext) {
  // Keeps up to 8 lower-cased letters and digits after the last dot. For example, ".TIFF" gives
  // ".tiff", "J/P G" gives ".jpg", and an extension with nothing kept gives ".bin".
  const size_t dot = ext.rfind('.');
  std::string clean;
  for (unsigned char c : ext.substr(dot == std::string::npos ? 0 : dot + 1)) {
    if (std::isalnum(c) && clean.size() < 8) clean += static_cast<char>(std::tolower(c));
  }
  return "." + (clean.empty() ? std::string("bin") : clean);
}

std::string Numbered(const char* stem, int index, const std::string& ext) {
  char number[16];
  // The number is shown from 1 and padded to three digits, so index 0 gives "-001". Past 999 it
  // simply grows, as in "-1000".
  std::snprintf(number, sizeof number, "-%03d", index + 1);
  return stem + std::string(number) + SafeExtension(ext);
}

std::string FileName(const EmbeddedRange& range) {
  switch (range.kind) {
    case EmbeddedKind::FlashControl:
      return "flash-control.ocx";
    case EmbeddedKind::PreviewPicture:
      return "preview.bmp";
    case EmbeddedKind::ConfigBanner:
      return "config-banner.bmp";
    case EmbeddedKind::ExitBanner:
      return "exit-banner" + SafeExtension(range.ext);
    case EmbeddedKind::Logo:
      return "logo" + SafeExtension(range.ext);
    case EmbeddedKind::Background:
      return "background" + SafeExtension(range.ext);
    case EmbeddedKind::SlideItem:
      return Numbered("slide", range.index, range.ext);
    case EmbeddedKind::Mask:
      return Numbered("mask", range.index, range.ext);
    case EmbeddedKind::EnterSound:
      return Numbered("enter-sound", range.index, range.ext);
    case EmbeddedKind::Melody:
      return Numbered("melody", range.index, range.ext);
  }
  // Reached only for a kind value outside the enumerators listed above.
  return "item.bin";
}

// Drops what the builder computes, so the manifest can be built again as it is.
QJsonObject WithoutComputed(QJsonObject object) {
  // Every key in both sets is removed from a copy, so the caller's object is untouched.
  for (const std::set<std::string>* fields : {&kComputedFields, &kSectionExtFields}) {
    for (const std::string& key : *fields) object.remove(QString::fromStdString(key));
  }
  return object;
}

// Lists only the files that were actually written, so no manifest entry names a missing file.
// Slide, mask, sound and melody records are looked up in `data` by range.index. Each array keeps
// the order in which the files were extracted.
QJsonObject BuildManifest(const package::PackageData& data,
                          const std::vector<std::pair<EmbeddedRange, std::string>>& files) {
  QJsonObject manifest;
  manifest.insert("settings", WithoutComputed(ToJson(data.trailer)));
  manifest.insert("strings", ToJson(data.strings));
  QJsonArray slides, masks, sounds, melodies;
  for (const auto& [range, name] : files) {
    const QString file = QString::fromStdString(name);
    auto entry = [&](QJsonObject record) {
      record = WithoutComputed(record);
      record.insert("file", file);
      record.insert("compressed", range.compressed);
      return record;
    };
    auto section = [&] { return QJsonObject{{"file", file}, {"ext", TextToJson(range.ext)}}; };
    const size_t i = static_cast<size_t>(range.index);
    switch (range.kind) {
      case EmbeddedKind::FlashControl:
        manifest.insert("flashControl", file);
        break;
      case EmbeddedKind::PreviewPicture:
        manifest.insert("previewPicture", file);
        break;
      case EmbeddedKind::ConfigBanner:
        manifest.insert("configBanner", file);
        break;
      case EmbeddedKind::ExitBanner:
        manifest.insert("exitBanner", section());
        break;
      case EmbeddedKind::Logo:
        manifest.insert("logo", section());
        break;
      case EmbeddedKind::Background:
        manifest.insert("background", section());
        break;
      case EmbeddedKind::SlideItem:
        slides.append(entry(ToJson(data.items[i])));
        break;
      case EmbeddedKind::Mask:
        masks.append(entry(ToJson(data.masks[i])));
        break;
      case EmbeddedKind::EnterSound:
        sounds.append(entry(ToJson(data.enter_sounds[i])));
        break;
      case EmbeddedKind::Melody:
        melodies.append(entry(ToJson(data.melodies[i])));
        break;
    }
  }
  manifest.insert("slides", slides);
  manifest.insert("masks", masks);
  manifest.insert("enterSounds", sounds);
  manifest.insert("melodies", melodies);
  return manifest;
}

}  // namespace

int RunExtract(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"-o"}, {});
  // A parse error is reported as it is. Any other shape of the arguments gets the general usage
  // message.
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    return Fail(kCommand, (args.error.empty() ? "expected FILE and -o DIR" : args.error),
                kExitUsage);
  }
  const std::string& file = args.positional[0];
  const fs::path dir = args.values.at("-o");
  auto read = package::ReadPackageFile(file, package::ReadForm::Full);
  if (!read.ok()) {
    return Fail(kCommand, file + ": " + read.error());
  }
  std::error_code ec;
  // The error from create_directories is ignored on purpose. is_directory alone decides, which
  // also accepts a folder that already exists.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    return Fail(kCommand, "cannot create the folder " + dir.string());
  }

  // Every name is made new by a rename: a link or a file already in the folder is
  // replaced, never written through.
  int failures = 0;
  std::vector<std::pair<EmbeddedRange, std::string>> files;
  for (const EmbeddedRange& range : package::ListEmbeddedFiles(read.value())) {
    const std::string name = FileName(range);
    const std::string dest = (dir / name).string();
    std::string error;
    // The check comes first, so a bad range is never even passed to RefuseOutputOverInput or the
    // extractor.
    if (const std::string problem = package::CheckRange(read.value(), range); !problem.empty()) {
      // A record pointing outside the package: never copy what it names.
      std::cerr << "saverpack extract: " << problem << "\n";
      ++failures;
      continue;
    }
    // Each destination is checked against the input separately, so one clash skips only that file.
    if (const base::Status apart = RefuseOutputOverInput(dest, {file}); !apart.ok()) {
      error = apart.error();
    } else if (!range.compressed && range.stored_size == 0) {
      // A plain size of 0 would mean "to the end of the file" to the extractor.
      if (const base::Status written = base::WriteFileAtomically(dest, {}, base::NewFileMode());
          !written.ok()) {
        error = written.error();
      }
    } else if (const base::Status extracted = package::ExtractEmbeddedFile(
                   file, dest, range.compressed, range.offset, range.stored_size, range.size);
               !extracted.ok()) {
      // Falls back to a generic message when the extractor gives no reason.
      error = extracted.error().empty() ? "cannot write " + dest : extracted.error();
    }
    // A failed file is counted and skipped. Extraction goes on with the rest, and the file is left
    // out of the manifest.
    if (!error.empty()) {
      std::cerr << "saverpack extract: " << package::DescribeRange(range) << ": " << error << "\n";
      ++failures;
      continue;
    }
    files.emplace_back(range, name);
    std::cout << name << "\n";
  }

  const std::string manifest = (dir / "manifest.json").string();
  // The manifest is written even after some files failed. It then describes only those that were
  // extracted.
  base::Status written = RefuseOutputOverInput(manifest, {file});
  if (written.ok()) {
    written = base::WriteFileAtomically(
        manifest, QJsonDocument(BuildManifest(read.value(), files)).toJson().toStdString(),
        base::NewFileMode());
  }
  if (!written.ok()) {
    std::cerr << "saverpack extract: " << written.error() << "\n";
    ++failures;
  }
  // Any failure, of a file or of the manifest, gives exit code 1, even though the other files stay
  // written.
  return failures == 0 ? 0 : kExitFailure;
}

}  // namespace saverpack
