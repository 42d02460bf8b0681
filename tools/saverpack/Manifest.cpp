/*
 * Turns a JSON manifest into a package description that a writer can build a package from.
 * ManifestReader walks the root object: "settings" and "strings" fill the trailer and strings
 * records through JsonFieldReader driven by the record layout visitors. Media sections and table
 * entries load their files relative to the manifest's folder, and slide indexes are then checked
 * against the mask and enter-sound counts. Every problem is thrown as ManifestError from deep
 * inside and caught once in ParseManifest, so the first problem ends parsing and becomes a Result
 * error. ReadManifest reads the file with POSIX calls and passes its folder as the base.
 */
#include "saverpack/Manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "package/format/RecordCodec.h"
#include "package/format/RecordLayout.h"
#include "saverpack/PackageJson.h"

namespace saverpack {

// Fields the writer computes; a manifest that sets them is mistaken about what it controls.
const std::set<std::string> kComputedFields = {"PackageSize",
                                               "ItemCount",
                                               "MelodyCount",
                                               "MaskCount",
                                               "ItemTableSize",
                                               "BackgroundPackedSize",
                                               "BackgroundSize",
                                               "MaskTableSize",
                                               "PreviewPictureSize",
                                               "MelodySectionSize",
                                               "ConfigBannerSize",
                                               "FlashControlSize",
                                               "ExitBannerPackedSize",
                                               "ExitBannerSize",
                                               "LogoSize",
                                               "LogoPackedSize",
                                               "EnterSoundTableSize",
                                               "EnterSoundCount",
                                               "DataOffset",
                                               "DataSize",
                                               "PackedSize"};

// Extension fields that belong to a media entry of the manifest rather than to "settings".
const std::set<std::string> kSectionExtFields = {"BackgroundExt", "ExitBannerExt", "LogoExt"};

namespace {

using base::Result;
using package::PackageDescription;

// Carries one finished message. It is thrown only by Fail below and caught only in ParseManifest.
class ManifestError {
 public:
  explicit ManifestError(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Message form: manifest field "slides[0].FileExt": problem.
[[noreturn]] void Fail(const std::string& field, const std::string& problem) {
  throw ManifestError("manifest field \"" + field + "\": " + problem);
}

// For example, "" with "logo" gives "logo", and "slides[2]" with "FileExt" gives
// "slides[2].FileExt".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// Texts are stored as the manifest gives them, in UTF-8; the run-time reads valid UTF-8 as
// such and anything else as Windows-1252, so packages from other tools read too.
std::string ToBytes(const QString& text) { return text.toStdString(); }

// Accepts a JSON number that is finite, whole and within min..max, or a string starting with 0x. A
// decimal string leaves ok false and fails, and so does 1.5.
int64_t ToInteger(const QJsonValue& value, const std::string& field, int64_t min, int64_t max) {
  int64_t number = 0;
  bool ok = false;
  if (value.isDouble()) {
    const double d = value.toDouble();
    ok = std::isfinite(d) && std::floor(d) == d && d >= static_cast<double>(min) &&
         d <= static_cast<double>(max);
    if (ok) number = static_cast<int64_t>(d);
  } else if (value.isString()) {
    // Colours read best in hex: "0x00FF8000". Values above 0x7FFFFFFF wrap to the negative
    // system colours, as the 32-bit field stores them.
    const QString text = value.toString().trimmed();
    if (text.startsWith("0x", Qt::CaseInsensitive)) {
      const qulonglong hex = text.mid(2).toULongLong(&ok, 16);
      // Hex is allowed only for fields whose range reaches the int32 maximum, so byte fields
      // (0..255) refuse it. "0xFFFFFFFF" wraps to -1.
      ok = ok && hex <= 0xFFFFFFFFull && max >= std::numeric_limits<int32_t>::max();
      if (ok) number = static_cast<int32_t>(static_cast<uint32_t>(hex));
    }
  }
  // Repeats the range check so that a wrapped hex value is also held to min and max.
  if (!ok || number < min || number > max) {
    Fail(field, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return number;
}

// Walks a record layout and fills the record from a JSON object. Keys it uses are marked
// so that unknown keys can be reported afterwards.
class JsonFieldReader {
 public:
  // The object is held by reference and must outlive the reader. used points to the caller's set,
  // which RejectUnknown reads afterwards.
  JsonFieldReader(const QJsonObject& object, std::string path, QSet<QString>* used)
      : object_(object), path_(std::move(path)), used_(used) {}

  // A missing key leaves the field at the value it already has.
  void Int(int, const char* name, int32_t& field) {
    if (const QJsonValue* v = Take(name)) {
      field =
          static_cast<int32_t>(ToInteger(*v, Join(path_, name), std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
    }
  }
  void Flag(int, const char* name, bool& field) {
    if (const QJsonValue* v = Take(name)) {
      if (!v->isBool()) Fail(Join(path_, name), "expected true or false");
      field = v->toBool();
    }
  }
  void Byte(int, const char* name, uint8_t& field) {
    if (const QJsonValue* v = Take(name)) {
      field = static_cast<uint8_t>(ToInteger(*v, Join(path_, name), 0, 255));
    }
  }
  void FixedText(int, int width, const char* name, std::string& field) {
    if (const QJsonValue* v = Take(name)) field = Text(*v, name, width);
  }
  void CountedText(int, int width, const char* name, std::string& field) {
    // A counted text may hold at most one byte less than its width.
    if (const QJsonValue* v = Take(name)) field = Text(*v, name, width - 1);
  }
  // A string of the strings section (any length up to 65535).
  void operator()(const char* name, std::string& field) {
    // Called by package::VisitStrings for each string of the strings section.
    if (const QJsonValue* v = Take(name)) field = Text(*v, name, 0xFFFF);
  }

 private:
  // Returns null for an absent key. A present key that the writer computes, or one that belongs to
  // a media entry, fails even if its value would be valid. The returned pointer refers to current_
  // and is valid only until the next Take.
  const QJsonValue* Take(const char* name) {
    const QString key = QString::fromLatin1(name);
    if (!object_.contains(key)) return nullptr;
    if (kComputedFields.count(name)) {
      Fail(Join(path_, name), "is computed by saverpack from the media; remove it");
    }
    if (kSectionExtFields.count(name)) {
      Fail(Join(path_, name), "comes from the media entry; set \"ext\" there instead");
    }
    used_->insert(key);
    current_ = object_.value(key);
    return &current_;
  }

  // The limit is in bytes of UTF-8, so a three-byte character uses three of them. Effect
  // selections may also be given as a list of byte values, each from 0 to 255.
  std::string Text(const QJsonValue& value, const char* name, int max_length) {
    const std::string field = Join(path_, name);
    std::string bytes;
    if (IsEffectSelection(name) && value.isArray()) {
      for (const QJsonValue& code : value.toArray()) {
        bytes.push_back(static_cast<char>(ToInteger(code, field, 0, 255)));
      }
    } else if (value.isString()) {
      bytes = ToBytes(value.toString());
    } else {
      Fail(field, IsEffectSelection(name) ? "expected a list of effect numbers or a string"
                                          : "expected a string");
    }
    if (bytes.size() > static_cast<size_t>(max_length)) {
      Fail(field, "is longer than " + std::to_string(max_length) + " bytes (UTF-8)");
    }
    return bytes;
  }

  const QJsonObject& object_;
  std::string path_;
  QSet<QString>* used_;
  QJsonValue current_;
};

// Fails on the first key that no reader marked as used.
void RejectUnknown(const QJsonObject& object, const QSet<QString>& used, const std::string& path) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!used.contains(it.key())) {
      Fail(Join(path, it.key().toStdString()), "unknown field");
    }
  }
}

QJsonObject ObjectAt(const QJsonValue& value, const std::string& path) {
  if (!value.isObject()) Fail(path, "expected an object");
  return value.toObject();
}

// base_dir_ resolves relative media paths. media_files_ may be null, in which case loaded paths
// are not reported.
class ManifestReader {
 public:
  ManifestReader(std::filesystem::path base_dir, std::vector<std::string>* media_files)
      : base_dir_(std::move(base_dir)), media_files_(media_files) {}

  // take marks every root key it reads, so RejectUnknown at the end catches misspelt top-level
  // keys. Settings are read before the sections, and settings can never set the three Ext fields
  // because Take refuses them, so only the sections write those.
  PackageDescription Read(const QJsonObject& root) {
    PackageDescription d;
    QSet<QString> used;
    auto take = [&](const char* key) -> QJsonValue {
      used.insert(key);
      return root.value(key);
    };

    if (QJsonValue v = take("settings"); !v.isUndefined()) {
      const QJsonObject settings = ObjectAt(v, "settings");
      QSet<QString> settings_used;
      package::VisitFields(d.trailer, JsonFieldReader(settings, "settings", &settings_used));
      RejectUnknown(settings, settings_used, "settings");
    }
    if (QJsonValue v = take("strings"); !v.isUndefined()) {
      const QJsonObject strings = ObjectAt(v, "strings");
      QSet<QString> strings_used;
      JsonFieldReader reader(strings, "strings", &strings_used);
      package::VisitStrings(d.strings, reader);
      RejectUnknown(strings, strings_used, "strings");
    }

    d.flash_control = Section(take("flashControl"), "flashControl", nullptr);
    d.preview_picture = Section(take("previewPicture"), "previewPicture", nullptr);
    d.config_banner = Section(take("configBanner"), "configBanner", nullptr);
    d.exit_banner = Section(take("exitBanner"), "exitBanner", &d.trailer.ExitBannerExt);
    d.logo = Section(take("logo"), "logo", &d.trailer.LogoExt);
    d.background = Section(take("background"), "background", &d.trailer.BackgroundExt);

    Table(take("slides"), "slides", &d.slides);
    Table(take("masks"), "masks", &d.masks);
    Table(take("enterSounds"), "enterSounds", &d.enter_sounds);
    Table(take("melodies"), "melodies", &d.melodies);
    RejectUnknown(root, used, "");

    // Runs after every table is read, so indexes can be compared with the final counts. Only the
    // upper bound is checked here.
    for (size_t i = 0; i < d.slides.size(); ++i) {
      const package::SlideItemRecord& r = d.slides[i].record;
      const std::string path = "slides[" + std::to_string(i) + "]";
      if (r.MaskIndex >= static_cast<int64_t>(d.masks.size())) {
        Fail(path + ".MaskIndex", "there are only " + std::to_string(d.masks.size()) + " masks");
      }
      if (r.EnterSoundIndex >= static_cast<int64_t>(d.enter_sounds.size())) {
        Fail(path + ".EnterSoundIndex",
             "there are only " + std::to_string(d.enter_sounds.size()) + " enter sounds");
      }
    }
    return d;
  }

 private:
  // Rejects a non-string or empty value, a folder, a missing file and files above the int32
  // maximum in size. The path is reported to media_files_ before the size and read checks.
  std::vector<uint8_t> Load(const QJsonValue& value, const std::string& field) {
    if (!value.isString() || value.toString().isEmpty()) Fail(field, "expected a file path");
    const std::filesystem::path relative(value.toString().toStdString());
    const std::filesystem::path path = relative.is_absolute() ? relative : base_dir_ / relative;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      Fail(field, "is a folder, not a file: " + path.string());
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
      Fail(field, "no such file: " + path.string());
    }
    if (media_files_ != nullptr) media_files_->push_back(path.string());
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())) {
      Fail(field, "too large for a package: " + path.string());
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
      Fail(field, "cannot read " + path.string());
    }
    return bytes;
  }

  // "file.ext" -> ".ext" as the file name has it.
  static std::string ExtensionOf(const QJsonValue& file) {
    // For example, "photo.jpg" gives ".jpg", "a.tar.gz" gives ".gz" and "photo" gives "".
    return std::filesystem::path(file.toString().toStdString()).extension().string();
  }

  // A section is a file path or {"file": ..., "ext": ...}; `ext` is null for sections whose
  // type is fixed.
  std::vector<uint8_t> Section(const QJsonValue& value, const std::string& path, std::string* ext) {
    // An absent or null section loads no bytes and leaves ext untouched.
    if (value.isUndefined() || value.isNull()) return {};
    QJsonValue file = value;
    if (value.isObject()) {
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) {
        // "file" is always allowed and "ext" only when the section has an extension field.
        // "compressed" gets its own message.
        if (it.key() != "file" && !(ext && it.key() == "ext")) {
          Fail(Join(path, it.key().toStdString()),
               it.key() == "compressed" ? "this section's storage is fixed" : "unknown field");
        }
      }
      file = object.value("file");
      if (ext && object.contains("ext")) {
        if (!object.value("ext").isString()) Fail(path + ".ext", "expected a string");
        *ext = ToBytes(object.value("ext").toString());
      }
    }
    // Error paths name ".file" only when the section was written in object form.
    std::vector<uint8_t> bytes = Load(file, value.isObject() ? path + ".file" : path);
    if (ext) {
      // An explicit "ext" wins, otherwise the file name supplies it. The value is then checked by
      // placing it in LogoExt of a scratch trailer and running CheckRecord; this one check serves
      // all three sections.
      if (ext->empty()) *ext = ExtensionOf(file);
      package::PackageTrailer probe;
      probe.LogoExt = *ext;
      if (!package::CheckRecord(probe).empty()) {
        Fail(path + ".ext", "\"" + *ext + "\" is not an extension of at most 5 characters");
      }
    }
    return bytes;
  }

  template <class Entry>
  void Table(const QJsonValue& value, const std::string& name, std::vector<Entry>* entries) {
    if (value.isUndefined() || value.isNull()) return;
    if (!value.isArray()) Fail(name, "expected a list");
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
      const std::string path = name + "[" + std::to_string(i) + "]";
      const QJsonObject object = ObjectAt(array.at(i), path);
      QSet<QString> used = {"file", "compressed"};
      Entry entry;
      package::VisitFields(entry.record, JsonFieldReader(object, path, &used));
      RejectUnknown(object, used, path);

      // Every entry needs its own file, unlike sections, which may be left out.
      if (!object.contains("file")) Fail(path + ".file", "missing: every entry needs its file");
      entry.media.bytes = Load(object.value("file"), path + ".file");
      if (object.contains("compressed")) {
        if (!object.value("compressed").isBool()) {
          Fail(path + ".compressed", "expected true or false");
        }
        entry.media.compressed = object.value("compressed").toBool();
      }
      // Defaults are filled in before CheckRecord, so values taken from the file name are checked
      // too. The text before the first space of the problem is used as the field name in the error
      // path.
      Complete(object, path, entry.record);
      if (std::string problem = package::CheckRecord(entry.record); !problem.empty()) {
        Fail(path + "." + problem.substr(0, problem.find(' ')), problem);
      }
      entries->push_back(std::move(entry));
    }
  }

  // Fields that default from the file name.
  template <class Record>
  void Complete(const QJsonObject& object, const std::string&, Record& record) {
    // FileExt comes from the file name only when the key is absent. An explicit empty string is
    // kept.
    if (!object.contains("FileExt")) record.FileExt = ExtensionOf(object.value("file"));
  }
  // Overload resolution picks this non-template for mask records. Format is taken from the
  // extension regardless of case, so ".PNG" gives 1, and any other extension requires Format to be
  // set.
  void Complete(const QJsonObject& object, const std::string& path, package::MaskRecord& record) {
    if (object.contains("Format")) return;
    std::string ext = ExtensionOf(object.value("file"));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".bmp") {
      record.Format = 0;
    } else if (ext == ".png") {
      record.Format = 1;
    } else if (ext == ".gif") {
      record.Format = 2;
    } else {
      Fail(path + ".Format", "cannot tell BMP, PNG or GIF from the file name; set Format");
    }
  }

  std::filesystem::path base_dir_;
  std::vector<std::string>* media_files_;
};

}  // namespace

Result<PackageDescription> ParseManifest(const std::string& json_text, const std::string& base_dir,
                                         std::vector<std::string>* media_files) {
  // A syntax error is reported with the byte offset that Qt gives.
  QJsonParseError parse_error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(json_text.data(), static_cast<qsizetype>(json_text.size())), &parse_error);
  if (parse_error.error != QJsonParseError::NoError) {
    return Result<PackageDescription>::Error("manifest is not valid JSON at offset " +
                                             std::to_string(parse_error.offset) + ": " +
                                             parse_error.errorString().toStdString());
  }
  if (!document.isObject()) {
    return Result<PackageDescription>::Error("manifest must be a JSON object");
  }
  // Every ManifestError raised while reading ends here as an error result.
  try {
    return ManifestReader(base_dir, media_files).Read(document.object());
  } catch (const ManifestError& error) {
    return Result<PackageDescription>::Error(error.text());
  }
}

Result<PackageDescription> ReadManifest(const std::string& manifest_path,
                                        std::vector<std::string>* media_files) {
  using R = Result<PackageDescription>;
  // Opened and checked by hand: a stream reading a folder throws instead of failing.
  const int fd = ::open(manifest_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return R::Error("cannot open manifest " + manifest_path + ": " + std::strerror(errno));
  struct stat info {};
  // When fstat fails, info stays zeroed, so folder reads false and the "not a regular file"
  // message is used.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    return R::Error(manifest_path +
                    (folder ? " is a folder; expected a manifest file (JSON)"
                            : " is not a regular file; expected a manifest file (JSON)"));
  }
  std::string text;
  char buffer[65536];
  // Reads until end of file, retrying reads interrupted by a signal. Any other read error closes
  // the descriptor and reports errno.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      return R::Error("cannot read manifest " + manifest_path + ": " + why);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  // A bare name such as "m.json" has an empty parent, so "." is passed as the base.
  const std::filesystem::path base = std::filesystem::path(manifest_path).parent_path();
  return ParseManifest(text, base.empty() ? "." : base.string(), media_files);
}

}  // namespace saverpack
