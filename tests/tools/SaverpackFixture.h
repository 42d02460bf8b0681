/*
 * Test helpers that run the built saverpack and handle files in binary. Load and Save read and
 * write whole files, Noise makes repeatable bytes from a seed, and Q turns a path into a QString
 * for argument lists. SaverpackTest gives each test a new folder with a small executable "runtime"
 * file to build onto. It deletes the folder in TearDown, and its WriteManifest writes a JSON
 * manifest there.
 */
#pragma once

// Runs the saverpack program itself, in a temporary folder per test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Files.h"
#include "support/Programs.h"

namespace {

namespace fs = std::filesystem;

using testsupport::kSaverpack;
using testsupport::ToolRun;

// The program defaults to the built tool. A test can pass a copy at another path to see where that
// copy looks for its run-time.
inline ToolRun Saverpack(const QStringList& args, const fs::path& program = kSaverpack) {
  return testsupport::RunProgram(QString::fromStdString(program.string()), args);
}

// A missing or unreadable file leaves the stream failed, so the result is an empty string rather
// than an error.
inline std::string Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are created first, so a test can save into "media/one.jpg" without making
// "media".
inline void Save(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Noise(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (auto& c : bytes) {
    // Unsigned arithmetic wraps modulo 2^32. Each byte is taken from bits 16 to 23 of the new
    // state, so the same size and seed always give the same bytes.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return bytes;
}

inline QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

class SaverpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSaverpack)) << "build the saverpack target first";
    dir_ = testsupport::FreshTestFolder("saverpack");
    runtime_ = dir_ / "runtime";
    Save(runtime_,
         "\x7F"
         "ELF pretend run-time");
    // The 0755 mode makes the run-time executable and gives the rebase test a known mode to
    // compare against.
    fs::permissions(runtime_, fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteManifest(const QJsonObject& manifest, const std::string& name = "show.json") {
    const fs::path path = dir_ / name;
    Save(path, QJsonDocument(manifest).toJson().toStdString());
    return path;
  }

  fs::path dir_;
  fs::path runtime_;
};

}  // namespace
