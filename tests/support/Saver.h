#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/format/PackageWriter.h"
#include "support/Images.h"

namespace testsupport {

// Test savers: a run-time (the built one, or a few bytes standing in for it: the package
// sits at the end of any file) with a package from the package writer appended.

// The built run-time.
inline std::string RuntimePath() { return std::string(SLIDESAVER_BINARY_DIR) + "/src/slidesaver"; }

// Writes `dir`/runtime, a few bytes standing in for the run-time, and returns its path.
inline std::string StandInRuntime(const QString& dir) {
  const QString path = QDir(dir).filePath(QStringLiteral("runtime"));
  QFile f(path);
  if (f.open(QIODevice::WriteOnly))
    f.write(
        "\x7F"
        "ELF stand-in run-time");
  return path.toStdString();
}

// A package whose slides are the given pictures (as BMP), shown `seconds` each without
// transitions unless `effect` names one.
inline package::PackageDescription SlidesPackage(const std::vector<QImage>& pictures,
                                                 int seconds = 30, int effect = 0) {
  package::PackageDescription d;
  d.strings.Title = "Test Saver";
  d.trailer.Seconds = seconds;
  d.trailer.AllowPresentation = true;
  d.strings.EffectList = effect > 0 ? std::string(1, static_cast<char>(effect)) : std::string();
  for (const QImage& picture : pictures) {
    package::SlideEntry slide;
    slide.record.FileExt = ".BMP";
    slide.media.bytes = EncodeBytes(picture, "bmp");
    d.slides.push_back(slide);
  }
  return d;
}

// Writes `runtime` plus `description` to `path` (made executable); a failure is reported
// to the running test and returns false.
inline bool WriteSaverFile(const std::string& path, const package::PackageDescription& description,
                           const std::string& runtime = RuntimePath()) {
  const base::Status written = package::WriteSaver(runtime, path, description);
  EXPECT_TRUE(written.ok()) << path << ": " << written.error();
  return written.ok();
}
inline bool WriteSaverFile(const QString& path, const package::PackageDescription& description,
                           const std::string& runtime = RuntimePath()) {
  return WriteSaverFile(path.toStdString(), description, runtime);
}

// Writes the built run-time plus `description` to `dir`/`name` and returns its path.
inline std::string WriteSaverIn(const QString& dir, const QString& name,
                                const package::PackageDescription& description) {
  const std::string path = QDir(dir).filePath(name).toStdString();
  WriteSaverFile(path, description);
  return path;
}

// Writes `dir`/saver.scr on a stand-in run-time and reads its package back as the run-time
// does (`form`: all of it, or only what the configuration box reads); nullopt, with the
// reason reported to the running test, when either fails.
inline std::optional<package::PackageFile> WriteAndReadSaver(
    const QString& dir, const package::PackageDescription& description,
    package::ReadForm form = package::ReadForm::Full, std::string* saver_path = nullptr) {
  const std::string path = QDir(dir).filePath(QStringLiteral("saver.scr")).toStdString();
  if (saver_path) *saver_path = path;
  if (!WriteSaverFile(path, description, StandInRuntime(dir))) return std::nullopt;
  auto read = package::PackageFile::Open(path, form);
  EXPECT_TRUE(read.ok()) << read.error();
  if (!read.ok()) return std::nullopt;
  return std::move(read.value());
}

// What a saver process started by a test needs: its own temporary, settings and runtime
// folders under `root`, the display, and Qt's X11 platform.
inline QProcessEnvironment SaverEnvironment(const QString& display, const QString& root) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.remove("XSCREENSAVER_WINDOW");
  env.remove("QT_SCALE_FACTOR");
  return env;
}

}  // namespace testsupport
