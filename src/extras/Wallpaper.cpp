/*
 * Sets the slide on screen as the desktop wallpaper. SetCurrentImageAsWallpaper draws a notice
 * over the display and extracts the slide to a temporary file. It then writes the picture as a
 * bitmap to a fixed file in the Windows folder, records the path and style under the desktop
 * registry key, and asks the running desktop to show it. The temporary file is deleted on every
 * path after extraction. The desktop may be told on a detached thread, serialized by a static
 * mutex, and its answer never changes the returned status.
 */
#include "extras/Wallpaper.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/AtomicFile.h"
#include "display/DisplayWidget.h"
#include "gfx/BitmapImage.h"
#include "package/TempFiles.h"
#include "package/format/EmbeddedRanges.h"
#include "platform/Registry.h"
#include "platform/TempFolder.h"

namespace extras {
namespace {

constexpr char kDesktopKey[] = "\\Control Panel\\Desktop";
const QString kNotice = QStringLiteral("Setting this picture as wallpaper");

// The notice stays on the frame until the next slide replaces it. Drawn as a canvas'
// text output draws: its font, black on a white box.
void ShowNotice(display::DisplayWidget* display) {
  // Without a display or with an empty bitmap, no notice is drawn.
  if (!display || display->Bitmap().Empty()) return;
  {
    QImage view = gfx::ImageView(display->Bitmap());
    QPainter p(&view);
    const QFont font;
    const QFontMetrics metrics(font);
    // The box is placed at 100,200 and sized to the notice's single line in the default font.
    const QRect box(QPoint(100, 200), metrics.size(Qt::TextSingleLine, kNotice));
    p.setFont(font);
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kNotice);
  }
  display->Repaint();
}

bool IsBitmapExtension(const std::string& file) {
  const QString name = QString::fromStdString(file).toLower();
  // The check ignores case, so A.BMP is also copied byte for byte without being decoded.
  return name.endsWith(QLatin1String(".bmp"));
}

base::Status CopyBytes(const std::string& from, const std::string& to) {
  QFile in(QString::fromStdString(from));
  if (!in.open(QIODevice::ReadOnly)) return base::Status::Error(in.errorString().toStdString());
  base::Result<base::AtomicFile> out = base::AtomicFile::Create(to, base::NewFileMode());
  if (!out.ok()) return base::Status::Error(out.error());
  // The file is copied in 64 KiB chunks: read returns 0 at the end and a negative count on error.
  // Any error returns before Commit.
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) return base::Status::Error(in.errorString().toStdString());
    if (n == 0) break;
    if (base::Status written = out->Write(buffer, static_cast<size_t>(n)); !written.ok())
      return written;
  }
  return out->Commit();
}

struct StyleValues {
  std::string tile, style, origin_x, origin_y;
};

// For example, style 3 with x 10 and y 20 writes tile 0, style 0 and origins 10 and 20. Any other
// unknown code is written as the style value itself, so 6 gives "6".
StyleValues ValuesForStyle(int style, int x, int y) {
  switch (style) {
    case kStyleTiled:
      return {"1", "0", "0", "0"};
    case kStyleCentred:
      return {"0", "0", "0", "0"};
    case kStyleStretched:
      return {"0", "2", "0", "0"};
    case 3:
      return {"0", "0", std::to_string(x), std::to_string(y)};
    default:
      return {"0", std::to_string(style), "0", "0"};
  }
}

std::optional<platform::ToolResult> RunRealTool(const QString& program, const QStringList& args) {
  return platform::RunTool(program, args);
}

platform::RegValue Text(const char* name, std::string value) {
  platform::RegValue v;
  v.name = name;
  v.type = platform::RegType::kString;
  v.text = std::move(value);
  return v;
}

}  // namespace

std::string WallpaperFilePath() {
  const std::string folder = platform::GetWindowsFolder();
  // An empty Windows folder gives an empty path, which SetCurrentImageAsWallpaper reports as
  // having no folder.
  if (folder.empty()) return {};
  return folder + "Screen Saver Wallpaper.bmp";
}

base::Status WriteWallpaperFile(
    const std::string& picture_file, const std::string& output,
    const std::function<std::optional<QImage>(const std::string&)>& load_picture) {
  // A .bmp source is copied unchanged, and load_picture is never called for it.
  if (IsBitmapExtension(picture_file)) return CopyBytes(picture_file, output);
  const std::optional<QImage> picture = load_picture(picture_file);
  if (!picture || picture->isNull()) {
    return base::Status::Error("the picture cannot be read: " + picture_file);
  }
  // An ordinary bitmap: opaque, so transparent parts of the picture show white. An opaque
  // picture (every photo) is written as it is, without a pass over its pixels.
  QImage bitmap;
  if (picture->hasAlphaChannel()) {
    bitmap = QImage(picture->size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    p.drawImage(0, 0, *picture);
  } else {
    bitmap = *picture;
  }
  QByteArray bytes;
  QBuffer encoded(&bytes);
  // The picture is encoded in memory first, so the output file is written in a single atomic call.
  if (!encoded.open(QIODevice::WriteOnly) || !bitmap.save(&encoded, "BMP")) {
    return base::Status::Error("the wallpaper cannot be written: " + output);
  }
  const base::Status written = base::WriteFileAtomically(
      output, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
      base::NewFileMode());
  if (!written.ok())
    return base::Status::Error("the wallpaper cannot be written: " + written.error());
  return written;
}

base::Status ApplyWallpaper(const std::string& path, int style, int x, int y,
                            const ToolRunner& run_tool, bool in_background) {
  const StyleValues v = ValuesForStyle(style, x, y);
  platform::RegistryKey key;
  if (base::Status opened = key.Open(platform::RegistryHive::kCurrentUser, kDesktopKey, true);
      !opened.ok()) {
    return opened;
  }
  if (base::Status written = key.WriteValues(
          {Text("Wallpaper", path), Text("TileWallpaper", v.tile), Text("WallpaperStyle", v.style),
           Text("WallpaperOriginX", v.origin_x), Text("WallpaperOriginY", v.origin_y)});
      !written.ok()) {
    return written;
  }
  // The registry key is closed before any desktop tool runs.
  key.Close();
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const DesktopFamily family = DetectDesktop(desktop ? desktop : "");
  // Without a runner from the caller, the real tools are started.
  const ToolRunner run = run_tool ? run_tool : ToolRunner(&RunRealTool);
  const QString file = QString::fromStdString(path);
  if (!in_background) {
    TellDesktop(family, file, style, run);
  } else {
    // Everything is captured by value because the thread is detached. The call returns Ok before
    // the tools finish, whatever they report.
    std::thread([family, file, style, run] {
      // Two quick F2 presses must not interleave their settings.
      static std::mutex one_at_a_time;
      const std::lock_guard<std::mutex> lock(one_at_a_time);
      TellDesktop(family, file, style, run);
    }).detach();
  }
  return base::Status::Ok();
}

WallpaperResult SetCurrentImageAsWallpaper(const WallpaperSource& source) {
  WallpaperResult result;
  const package::PackageFile* data = source.package;
  // An invalid source returns the result as it was constructed, without drawing the notice.
  if (!data || source.current_item < 0 ||
      source.current_item >= static_cast<int>(data->items.size())) {
    return result;
  }
  ShowNotice(source.display);
  // The result is marked as failed from here on, so every early return below reports failure.
  result.outcome = WallpaperOutcome::kFailed;

  const package::SlideItemRecord& item = data->items[source.current_item];
  const package::EmbeddedRange range = package::SlideItemRange(*data, source.current_item);
  const std::string temp =
      package::TempFilePath(platform::GetTempFolder(), package::kWallpaperSourceTag, item.FileExt);
  const std::string output = WallpaperFilePath();
  if (temp.empty() || output.empty()) {
    result.error = "no folder for the wallpaper's files";
    return result;
  }
  // The temporary file is deleted on this path too, so a failed extraction leaves nothing behind.
  if (const base::Status extracted = data->Extract(range, temp); !extracted.ok()) {
    result.error = extracted.error();
    package::DeleteTempFile(temp);
    return result;
  }
  const base::Status written = WriteWallpaperFile(temp, output, source.load_picture);
  package::DeleteTempFile(temp);
  if (!written.ok()) {
    result.error = written.error();
    return result;
  }
  // A stretch value of 1 gives stretched, and any other value gives centred. The origin 0,0 passed
  // here is used only by style 3.
  const int style = source.stretch == 1 ? kStyleStretched : kStyleCentred;
  const base::Status applied =
      ApplyWallpaper(output, style, 0, 0, source.run_tool, source.tell_desktop_in_background);
  if (!applied.ok()) {
    result.error = applied.error();
    return result;
  }
  result.outcome = WallpaperOutcome::kApplied;
  result.file = output;
  // The error is cleared so an applied result carries no message.
  result.error.clear();
  return result;
}

}  // namespace extras
