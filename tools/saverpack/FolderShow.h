#pragma once

// The parts of `saverpack new`: which files of a folder become slides and melodies, and the
// settings a show made that way starts with.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/format/PackageWriter.h"

namespace saverpack {

struct FolderShowOptions {
  std::string title;  // empty: the pictures folder's name
  int seconds = 5;
};

struct SkippedFile {
  QString file;
  std::string reason;
};

struct FolderShow {
  package::PackageDescription description;
  std::vector<SkippedFile> skipped;  // in the order met
};

// The regular, visible files of `dir`, in name order with numbers compared by value
// ("IMG_2" before "IMG_10").
QStringList FilesInNameOrder(const QString& dir);

// A whole number of seconds from 1 to 86400, or nullopt.
std::optional<int> ParseSeconds(const std::string& text);

// Every file that the run-time's own picture loader can show becomes a slide; the others
// are skipped with a reason. `progress` gets the number of files done after each one.
FolderShow CollectPictures(const QStringList& files, const std::function<void(int)>& progress);

// Readable audio files of the kinds the run-time plays become melodies.
void CollectMelodies(const QStringList& files, FolderShow* show);

// Title, slide time, an effect selection and a gradient backdrop.
void ApplyShowDefaults(const QString& pictures_dir, const FolderShowOptions& options,
                       package::PackageDescription* description);

}  // namespace saverpack
