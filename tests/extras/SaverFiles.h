#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "package/PackageFile.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"

namespace extras::testing {

// The picture as the bytes of a file of `format` ("BMP", "JPG", "PNG").
inline std::vector<uint8_t> Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return {bytes.begin(), bytes.end()};
}

struct TestSaver {
  std::string exe;
  package::PackageFile package;
};

// Writes dir/saver.scr, a few bytes standing in for the run-time followed by the package,
// and reads the package back as the run-time does.
inline std::optional<TestSaver> WriteTestSaver(const QTemporaryDir& dir,
                                               const package::PackageDescription& d) {
  const std::string runtime = dir.filePath("runtime").toStdString();
  QFile f(QString::fromStdString(runtime));
  if (!f.open(QIODevice::WriteOnly)) return std::nullopt;
  f.write("stand-in run-time");
  f.close();
  TestSaver saver;
  saver.exe = dir.filePath("saver.scr").toStdString();
  const base::Status written = package::WriteSaver(runtime, saver.exe, d);
  EXPECT_TRUE(written.ok()) << written.error();
  auto read = package::PackageFile::Open(saver.exe, package::ReadForm::Full);
  EXPECT_TRUE(read.ok()) << read.error();
  if (!written.ok() || !read.ok()) return std::nullopt;
  saver.package = read.value();
  return saver;
}

}  // namespace extras::testing
