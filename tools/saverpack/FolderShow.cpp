#include "saverpack/FolderShow.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>

#include "slideshow/PictureLoader.h"

namespace saverpack {
namespace {

struct KnownKind {
  const char* suffix;  // lower case, without the dot
  bool compress;       // formats that are not compressed already
};

// Pictures the run-time shows (GIFs animated). Extensions fit the package's 5 characters.
constexpr KnownKind kPictures[] = {{"jpg", false}, {"jpeg", false}, {"jpe", false},
                                   {"png", false}, {"gif", false},  {"bmp", true},
                                   {"tif", true},  {"tiff", true},  {"webp", false}};
// Sounds its media player plays.
constexpr KnownKind kSounds[] = {{"mp3", false},  {"wav", true},  {"wma", false},
                                 {"mid", true},   {"midi", true}, {"ogg", false},
                                 {"flac", false}, {"m4a", false}, {"aac", false}};

// A selection of gentle effects: crossfade, fade unfolds, slides, unfolds, the ellipse,
// the box and the zoom.
constexpr int kShowEffects[] = {115, 117, 118, 119, 120, 5, 6, 7, 8, 23, 24, 25, 26, 71, 69, 103};

constexpr int32_t kDeepBlue = 0x00502814;  // 0x00BBGGRR
constexpr int32_t kBlack = 0x00000000;
constexpr int32_t kTopToBottomGradient = 1;

template <size_t N>
const KnownKind* Find(const KnownKind (&kinds)[N], const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  for (const KnownKind& kind : kinds) {
    if (suffix == QLatin1String(kind.suffix)) return &kind;
  }
  return nullptr;
}

std::optional<std::vector<uint8_t>> ReadBytes(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string Extension(const QString& file) {
  return "." + QFileInfo(file).suffix().toUpper().toStdString();
}

}  // namespace

QStringList FilesInNameOrder(const QString& dir) {
  // Unreadable files are listed too, so that they are reported rather than lost.
  QStringList names = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
  QCollator collator;
  collator.setNumericMode(true);
  std::sort(names.begin(), names.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  QStringList paths;
  for (const QString& name : names) paths << QDir(dir).filePath(name);
  return paths;
}

std::optional<int> ParseSeconds(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 86400) {
    return std::nullopt;
  }
  return value;
}

FolderShow CollectPictures(const QStringList& files, const std::function<void(int)>& progress) {
  FolderShow show;
  int done = 0;
  for (const QString& file : files) {
    const KnownKind* kind = Find(kPictures, file);
    if (!kind) {
      show.skipped.push_back({file, "not a picture the run-time shows"});
    } else if (auto bytes = ReadBytes(file); !bytes) {
      show.skipped.push_back({file, "cannot be read"});
    } else if (!slideshow::LoadPicture(QFile::encodeName(file).toStdString(), 320, 240)) {
      // The run-time's own loader at a small size: it reads every byte, so a damaged file
      // fails here as it would on screen.
      show.skipped.push_back({file, "damaged or not a picture"});
    } else {
      package::SlideEntry slide;
      slide.record.FileExt = Extension(file);
      slide.media.bytes = std::move(*bytes);
      slide.media.compressed = kind->compress;
      show.description.slides.push_back(std::move(slide));
    }
    progress(++done);
  }
  return show;
}

void CollectMelodies(const QStringList& files, FolderShow* show) {
  for (const QString& file : files) {
    const KnownKind* kind = Find(kSounds, file);
    if (!kind) {
      show->skipped.push_back({file, "not a sound file the run-time plays"});
      continue;
    }
    auto bytes = ReadBytes(file);
    if (!bytes || bytes->empty()) {
      show->skipped.push_back({file, bytes ? "is empty" : "cannot be read"});
      continue;
    }
    package::MelodyEntry melody;
    melody.record.FileExt = Extension(file);
    melody.media.bytes = std::move(*bytes);
    melody.media.compressed = kind->compress;
    show->description.melodies.push_back(std::move(melody));
  }
}

void ApplyShowDefaults(const QString& pictures_dir, const FolderShowOptions& options,
                       package::PackageDescription* description) {
  package::TSCVarSizeInfo& strings = description->strings;
  strings.Title = options.title.empty()
                      ? QFileInfo(QDir(pictures_dir).absolutePath()).fileName().toStdString()
                      : options.title;
  for (int effect : kShowEffects) strings.EffectList.push_back(static_cast<char>(effect));
  package::PackageTrailer& t = description->trailer;
  t.Seconds = options.seconds;
  t.BackColor1 = kDeepBlue;
  t.BackColor2 = kBlack;
  t.GradientStyleIndex = kTopToBottomGradient;
}

}  // namespace saverpack
