/*
 * Finds the per-user hack folder, checks a saver file before it is installed, and reads and
 * rewrites the locker's settings file. LoadLockerSettings takes a snapshot of the file: its real
 * path, whether it exists, its text and its permission bits. SaveLockerSettings needs that
 * snapshot, so it must come from LoadLockerSettings first. It keeps a one-time backup of the old
 * text, writes the new text atomically with the old mode, then reads it back and restores the old
 * text on a mismatch.
 */
#include "saverpack/HackFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/AtomicFile.h"

namespace saverpack {

namespace fs = std::filesystem;

base::Result<fs::path> HackFolder() {
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME wins when it is set and not empty, so HOME is needed only without it.
  if (data_home && *data_home) return fs::path(data_home) / "slidesaver" / "hacks";
  if (!home || !*home) return base::Result<fs::path>::Error("HOME is not set");
  return fs::path(home) / ".local/share/slidesaver/hacks";
}

base::Result<package::PackageData> ReadSaverToInstall(const fs::path& saver) {
  using R = base::Result<package::PackageData>;
  std::string extension = saver.extension().string();
  // Lowercased so that "SHOW.SCR" passes the check too.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".scr") return R::Error(saver.string() + ": a screen saver's name ends in .scr");
  R package = package::ReadPackageFile(saver.string(), package::ReadForm::ConfigOnly);
  if (!package.ok()) return R::Error(saver.string() + ": " + package.error());
  return package;
}

std::string SafeFileName(const std::string& name) {
  std::string clean;
  for (unsigned char c : name) {
    clean += (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+')
                 ? static_cast<char>(c)
                 : '_';
  }
  // The "saver" prefix keeps the name from starting with '.' or '-': "-x" becomes "saver-x" and an
  // empty name becomes "saver".
  if (clean.empty() || clean[0] == '.' || clean[0] == '-') clean.insert(0, "saver");
  return clean;
}

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file still gives an empty string, not nullopt; only a stream error counts as failure.
  if (in.bad()) return std::nullopt;
  return text.str();
}

base::Result<LockerSettings> LoadLockerSettings() {
  using R = base::Result<LockerSettings>;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return R::Error("HOME is not set");
  LockerSettings settings;
  settings.path = fs::path(home) / ".xscreensaver";
  std::error_code ec;
  // symlink_status looks at the link itself; canonical resolves the whole chain, so later reads
  // and writes reach the target and the link stays a link.
  if (fs::is_symlink(fs::symlink_status(settings.path, ec))) {
    const fs::path target = fs::canonical(settings.path, ec);
    if (ec) return R::Error("cannot follow " + settings.path.string() + ": " + ec.message());
    settings.path = target;
  }
  // An error from exists leaves it false, so the file is treated as new.
  settings.existed = fs::exists(settings.path, ec);
  if (!settings.existed) return settings;
  const std::optional<std::string> text = ReadText(settings.path);
  if (!text) return R::Error("cannot read " + settings.path.string());
  settings.text = *text;
  struct stat st;
  // If stat fails, the mode keeps the 0644 default.
  if (::stat(settings.path.c_str(), &st) == 0) settings.mode = st.st_mode & 07777;
  return settings;
}

fs::path SettingsBackupPath(const LockerSettings& settings) {
  return settings.path.string() + ".before-slidesaver";
}

base::Status SaveLockerSettings(const LockerSettings& settings, const std::string& new_text,
                                bool* backup_made) {
  *backup_made = false;
  const fs::path backup = SettingsBackupPath(settings);
  std::error_code ec;
  // symlink_status means even a dangling link at the backup path counts as a backup, so it is
  // never overwritten.
  if (settings.existed && !fs::exists(fs::symlink_status(backup, ec))) {
    if (base::Status kept = base::WriteFileAtomically(backup, settings.text, settings.mode);
        !kept.ok()) {
      return kept;
    }
    *backup_made = true;
  }
  if (base::Status saved = base::WriteFileAtomically(settings.path, new_text, settings.mode);
      !saved.ok()) {
    return saved;
  }
  // Read it back: what the locker will read must be exactly what we meant to write.
  if (ReadText(settings.path) != new_text) {
    if (settings.existed) {
      (void)base::WriteFileAtomically(settings.path, settings.text, settings.mode);
    }
    return base::Status::Error(
        settings.path.string() + " did not read back as written; " +
        (settings.existed ? "the old file was put back" : "please check it"));
  }
  return base::Status::Ok();
}

}  // namespace saverpack
