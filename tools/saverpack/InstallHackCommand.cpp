// saverpack install-hack FILE.scr
//
// Makes a saver one of the screen locker's hacks for the user running the command: copies
// it to ${XDG_DATA_HOME:-~/.local/share}/slidesaver/hacks/ and adds it to the program list
// of ~/.xscreensaver, keeping a backup of that file and checking what was written.

#include <cctype>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/AtomicFile.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageText.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/HackFiles.h"
#include "saverpack/HackProgramList.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "install-hack";

namespace fs = std::filesystem;

constexpr const char* kSystemDefaults = "/etc/X11/app-defaults/XScreenSaver";

// What may stand in a terminal line: no control characters.
std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) shown += static_cast<char>(c);
  }
  return shown;
}

bool HasControlCharacters(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

int RunInstallHack(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {}, {});
  if (!args.error.empty() || args.positional.size() != 1) {
    return Fail(kCommand, (args.error.empty() ? "expected FILE.scr" : args.error), kExitUsage);
  }
  const fs::path saver = args.positional[0];
  const base::Result<package::PackageData> package = ReadSaverToInstall(saver);
  if (!package.ok()) return Fail(kCommand, package.error());

  const base::Result<fs::path> hack_dir = HackFolder();
  if (!hack_dir.ok()) return Fail(kCommand, hack_dir.error());
  const fs::path hack = hack_dir.value() / SafeFileName(saver.filename().string());
  // The list holds one hack per line: a line break in the path cannot be written there.
  if (HasControlCharacters(hack.string())) {
    return Fail(kCommand, hack.string() + ": the path holds control characters");
  }
  const base::Result<LockerSettings> settings = LoadLockerSettings();
  if (!settings.ok()) return Fail(kCommand, settings.error());

  // Package texts may be in the Windows code page; the locker's settings tool reads UTF-8.
  std::string title = package::PackageTextToUtf8(package->strings.Title);
  if (title.empty()) title = saver.stem().string();
  const std::string entry = HackEntry(title, ShellWord(hack.string()) + " --root");
  const ListEdit edit = AddHackEntry(settings->text, entry, hack.string(),
                                     ProgramListResource(ReadText(kSystemDefaults).value_or("")));
  if (!edit.ok()) {
    return Fail(kCommand, settings->path.string() + " was left as it was: " + edit.error +
                              ". Add this line to its program list by hand:\n  " +
                              Printable(entry));
  }

  std::error_code ec;
  fs::create_directories(hack_dir.value(), ec);
  if (ec) return Fail(kCommand, "cannot create " + hack_dir->string() + ": " + ec.message());
  const std::optional<std::string> saver_bytes = ReadText(saver);
  if (!saver_bytes) return Fail(kCommand, "cannot read " + saver.string());
  if (const base::Status written = base::WriteFileAtomically(hack, *saver_bytes, 0755);
      !written.ok()) {
    return Fail(kCommand, written.error());
  }

  bool backup_made = false;
  if (const base::Status saved = SaveLockerSettings(settings.value(), edit.text, &backup_made);
      !saved.ok()) {
    return Fail(kCommand, saved.error());
  }

  std::cout << "installed " << hack.string() << "\n"
            << (edit.replaced ? "updated \"" : "added \"") << Printable(title) << "\" in "
            << settings->path.string() << "\n";
  if (backup_made) {
    std::cout << "the file as it was is kept as " << SettingsBackupPath(settings.value()).string()
              << "\n";
  }
  std::cout << "choose it in xscreensaver-settings\n";
  return 0;
}

}  // namespace saverpack
