#include "saverpack/FolderShow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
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

// The picture formats a slide may hold, by content: Qt's lenient readers (TGA and the like)
// take nearly any bytes for a picture, so a file is kept only when its content is one of
// these and the run-time's loader reads it whole.
bool IsShowablePicture(const QString& file) {
  static const QList<QByteArray> kFormats = {"jpeg", "jpg",  "png", "gif",
                                             "bmp",  "tiff", "tif", "webp"};
  QImageReader reader(file);
  reader.setDecideFormatFromContent(true);
  if (!kFormats.contains(reader.format())) return false;
  // At a small size: every byte is still decoded, so a damaged file fails as on screen.
  return slideshow::LoadPicture(QFile::encodeName(file).toStdString(), 320, 240).has_value();
}

std::string Extension(const QString& file) {
  return "." + QFileInfo(file).suffix().toUpper().toStdString();
}

// Name order as people read it: runs of digits compare by their value, letters without
// regard to case ("img2" < "IMG10"); names equal that way fall back to plain order.
bool NaturalLess(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype start_a = i, start_b = j;
      while (i < a.size() && a[i].isDigit()) ++i;
      while (j < b.size() && b[j].isDigit()) ++j;
      QStringView run_a = QStringView(a).mid(start_a, i - start_a);
      QStringView run_b = QStringView(b).mid(start_b, j - start_b);
      while (run_a.size() > 1 && run_a[0] == u'0') run_a = run_a.mid(1);
      while (run_b.size() > 1 && run_b[0] == u'0') run_b = run_b.mid(1);
      if (run_a.size() != run_b.size()) return run_a.size() < run_b.size();
      if (const int c = run_a.compare(run_b); c != 0) return c < 0;
      continue;
    }
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
  return a < b;
}

}  // namespace

QStringList FilesInNameOrder(const QString& dir) {
  // Unreadable files are listed too, so that they are reported rather than lost.
  QStringList names = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
  std::stable_sort(names.begin(), names.end(),
                   [](const QString& a, const QString& b) { return NaturalLess(a, b); });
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
    } else if (!IsShowablePicture(file)) {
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
