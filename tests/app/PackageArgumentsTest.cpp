/*
 * Tests TakePackageArguments, which removes the package switches from the list in place and
 * returns the package file, the presentation flag and any error. The cases accept both "--package
 * FILE" and "--package=FILE". A relative file is resolved against the current directory, and every
 * other argument keeps its order.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/PackageArguments.h"

namespace app {
namespace {

TEST(TakePackageArguments, StripsTheSwitchesAndLeavesTheRunModeArguments) {
  const QString cwd = QDir::currentPath();
  const struct {
    QStringList args;
    QStringList rest;
    QString file;
    bool presentation;
  } cases[] = {
      {{"/s"}, {"/s"}, "", false},
      {{"--package", "/x/Foo.scr", "/s"}, {"/s"}, "/x/Foo.scr", false},
      {{"/p", "123", "--package=/x/Foo.scr"}, {"/p", "123"}, "/x/Foo.scr", false},
      {{"--presentation", "--package", "a.exe"}, {}, cwd + "/a.exe", true},
      {{"--root", "--package", "/x/F"}, {"--root"}, "/x/F", false},  // hack switches stay
      {{"--presentation"}, {}, "", true},
  };
  for (const auto& c : cases) {
    QStringList args = c.args;
    const PackageArguments got = TakePackageArguments(&args);
    EXPECT_EQ(args, c.rest) << c.args.join(' ').toStdString();
    EXPECT_EQ(got.package_file, c.file) << c.args.join(' ').toStdString();
    EXPECT_EQ(got.presentation, c.presentation) << c.args.join(' ').toStdString();
    EXPECT_TRUE(got.error.isEmpty()) << c.args.join(' ').toStdString();
  }
}

// An empty "--package=", a switch with no file after it, or a second --package each produce a
// non-empty error.
TEST(TakePackageArguments, MissingOrRepeatedFileIsAnError) {
  for (QStringList args : {QStringList{"/s", "--package"}, QStringList{"--package="},
                           QStringList{"--package", "a", "--package", "b"}}) {
    const QString joined = args.join(' ');
    EXPECT_FALSE(TakePackageArguments(&args).error.isEmpty()) << joined.toStdString();
  }
}

}  // namespace
}  // namespace app
