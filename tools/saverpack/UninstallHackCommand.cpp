// saverpack uninstall-hack FILE.scr
//
// Undoes install-hack: takes the saver's entries out of the program list of ~/.xscreensaver
// (moving the "selected" setting with the entries after them) and deletes the copy in
// ${XDG_DATA_HOME:-~/.local/share}/slidesaver/hacks/. Only FILE's name counts, so the
// original file need not exist any more.

#include <filesystem>
#include <iostream>
#include <string_view>

#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/HackFiles.h"
#include "saverpack/HackProgramList.h"

namespace saverpack {
namespace {

// Command name handed to every Fail call below.
constexpr std::string_view kCommand = "uninstall-hack";

namespace fs = std::filesystem;

}  // namespace

int RunUninstallHack(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {}, {});
  // Exactly one positional argument is accepted, and a parse error's own message is shown in place
  // of "expected FILE.scr".
  if (!args.error.empty() || args.positional.size() != 1) {
    return Fail(kCommand, (args.error.empty() ? "expected FILE.scr" : args.error), kExitUsage);
  }
  const base::Result<fs::path> hack_dir = HackFolder();
  if (!hack_dir.ok()) return Fail(kCommand, hack_dir.error());
  // Only the argument's last path component is used, so "some/dir/a.scr" and "a.scr" name the same
  // copy; this full path is also the text looked for in the program list.
  const fs::path hack =
      hack_dir.value() / SafeFileName(fs::path(args.positional[0]).filename().string());
  const base::Result<LockerSettings> settings = LoadLockerSettings();
  if (!settings.ok()) return Fail(kCommand, settings.error());

  // The edit works on the text in memory, and nothing is written until SaveLockerSettings below.
  const ListEdit edit = RemoveHackEntries(settings->text, hack.string());
  if (!edit.ok()) {
    return Fail(kCommand, settings->path.string() + " was left as it was: " + edit.error +
                              ". Remove the line naming " + hack.string() + " by hand");
  }
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symlink still counts as a copy to delete;
  // if the status cannot be read, exists yields false.
  const bool copy_exists = fs::exists(fs::symlink_status(hack, ec));
  // It is an error only when both are missing, so a list entry without a copy, or a copy without
  // an entry, is still cleaned up.
  if (edit.changed == 0 && !copy_exists) {
    return Fail(kCommand, "no hack " + hack.string() + " is installed, and " +
                              settings->path.string() + " names none");
  }

  if (edit.changed > 0) {
    bool backup_made = false;
    // A failed save returns before the copy is deleted, so the list still names a copy that
    // exists.
    if (const base::Status saved = SaveLockerSettings(settings.value(), edit.text, &backup_made);
        !saved.ok()) {
      return Fail(kCommand, saved.error());
    }
    std::cout << "removed " << edit.changed << (edit.changed == 1 ? " entry" : " entries")
              << " from " << settings->path.string() << "\n";
    if (backup_made) {
      std::cout << "the file as it was is kept as " << SettingsBackupPath(settings.value()).string()
                << "\n";
    }
    const std::optional<SelectedHack> before = FindSelectedHack(settings->text);
    const std::optional<SelectedHack> after = FindSelectedHack(edit.text);
    // A selection index that is non-negative in the old text and negative in the new one is read
    // as the removed entry having been the chosen one.
    if (before && after && before->index >= 0 && after->index < 0) {
      std::cout << "it was the chosen hack: choose another in xscreensaver-settings\n";
    }
  }
  if (copy_exists) {
    // remove deletes a symlink itself, not its target, and clears ec on success.
    fs::remove(hack, ec);
    if (ec) return Fail(kCommand, "cannot delete " + hack.string() + ": " + ec.message());
    std::cout << "deleted " << hack.string() << "\n";
  }
  return 0;
}

}  // namespace saverpack
