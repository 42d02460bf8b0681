// saverpack install-hack FILE.scr
//
// Makes a saver one of the screen locker's hacks for the user running the command: copies
// it to ${XDG_DATA_HOME:-~/.local/share}/slidesaver/hacks/ and adds it to the program list
// of ~/.xscreensaver, keeping a backup of that file and checking what was written.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "package/format/PackageReader.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/HackProgramList.h"

namespace saverpack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemDefaults = "/etc/X11/app-defaults/XScreenSaver";

std::optional<std::string> ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so the
// file is either the old one or the new one, never half of each.
bool WriteAtomically(const fs::path& path, const std::string& bytes, mode_t mode,
                     std::string* why) {
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *why = "cannot create a file beside " + path.string();
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    *why = "cannot write " + path.string();
  }
  return ok;
}

// The copy's file name: the saver's own, reduced to characters that need no quoting in a
// command line.
std::string SafeFileName(const std::string& name) {
  std::string clean;
  for (unsigned char c : name) {
    clean += (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+')
                 ? static_cast<char>(c)
                 : '_';
  }
  if (clean.empty() || clean[0] == '.' || clean[0] == '-') clean.insert(0, "saver");
  return clean;
}

fs::path FreeBackupName(const fs::path& config) {
  fs::path backup = config.string() + ".bak";
  for (int n = 1; fs::exists(fs::symlink_status(backup)); ++n) {
    backup = config.string() + ".bak." + std::to_string(n);
  }
  return backup;
}

int Fail(const std::string& message) {
  std::cerr << "saverpack install-hack: " << message << "\n";
  return kExitFailure;
}

}  // namespace

int RunInstallHack(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {}, {});
  if (!args.error.empty() || args.positional.size() != 1) {
    std::cerr << "saverpack install-hack: "
              << (args.error.empty() ? "expected FILE.scr" : args.error) << "\n";
    return kExitUsage;
  }
  const fs::path saver = args.positional[0];
  std::string extension = saver.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".scr") {
    // A saver's name picks its run mode; under any other name it would not run as a hack.
    return Fail(saver.string() + ": a screen saver's name ends in .scr");
  }
  auto package = package::ReadPackageFile(saver.string(), package::ReadForm::ConfigOnly);
  if (!package.ok()) return Fail(saver.string() + ": " + package.error());

  const char* home = std::getenv("HOME");
  if (!home || !*home) return Fail("HOME is not set");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const fs::path hack_dir =
      (data_home && *data_home ? fs::path(data_home) : fs::path(home) / ".local/share") /
      "slidesaver" / "hacks";
  std::error_code ec;
  fs::create_directories(hack_dir, ec);
  if (ec) return Fail("cannot create " + hack_dir.string() + ": " + ec.message());
  const fs::path hack = hack_dir / SafeFileName(saver.filename().string());
  const std::optional<std::string> saver_bytes = ReadText(saver);
  if (!saver_bytes) return Fail("cannot read " + saver.string());
  std::string why;
  if (!WriteAtomically(hack, *saver_bytes, 0755, &why)) return Fail(why);

  // A link (a dotfile manager's) stays a link: the file it points to is edited.
  fs::path config = fs::path(home) / ".xscreensaver";
  if (fs::is_symlink(fs::symlink_status(config, ec))) {
    config = fs::canonical(config, ec);
    if (ec) return Fail("cannot follow " + config.string() + ": " + ec.message());
  }
  const bool existed = fs::exists(config, ec);
  std::string old_text;
  mode_t mode = 0644;
  if (existed) {
    const std::optional<std::string> text = ReadText(config);
    if (!text) return Fail("cannot read " + config.string());
    old_text = *text;
    struct stat st;
    if (::stat(config.c_str(), &st) == 0) mode = st.st_mode & 07777;
  }

  std::string title = package->strings.Title;
  if (title.empty()) title = saver.stem().string();
  const std::string entry = HackEntry(title, ShellWord(hack.string()) + " --root");
  const std::string new_text = AddHackEntry(
      old_text, entry, hack.string(), ProgramListResource(ReadText(kSystemDefaults).value_or("")));

  fs::path backup;
  if (existed) {
    backup = FreeBackupName(config);
    if (!WriteAtomically(backup, old_text, mode, &why)) return Fail(why);
  }
  if (!WriteAtomically(config, new_text, mode, &why)) return Fail(why);
  // Read it back: what the locker will read must be exactly what we meant to write.
  if (ReadText(config) != new_text) {
    if (existed) WriteAtomically(config, old_text, mode, &why);
    return Fail(config.string() + " did not read back as written; " +
                (existed ? "the old file was put back" : "please check it"));
  }

  std::string shown_title;
  for (unsigned char c : title) {
    if (c >= 0x20 && c != 0x7F) shown_title += static_cast<char>(c);  // no terminal controls
  }
  std::cout << "installed " << hack.string() << "\n"
            << "added \"" << shown_title << "\" to " << config.string() << "\n";
  if (existed) std::cout << "the previous file is kept as " << backup.string() << "\n";
  std::cout << "choose it in xscreensaver-settings\n";
  return 0;
}

}  // namespace saverpack
