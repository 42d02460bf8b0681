// saverpack new DIR -o OUTPUT [--music DIR] [--title TEXT] [--seconds N] [--runtime PATH]
//
// A saver from a folder of pictures in one command: every picture the run-time can show
// becomes a slide, in name order; anything else is listed and skipped.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <iostream>
#include <string_view>

#include "package/format/PackageWriter.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/FolderShow.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {
namespace {

constexpr std::string_view kCommand = "new";

// Shows "label k/n" on one terminal line while a large folder is read; silent otherwise.
class Progress {
 public:
  Progress(const char* label, int total)
      : label_(label), total_(total), shown_(total >= 20 && ::isatty(STDERR_FILENO)) {}
  ~Progress() {
    if (shown_) std::cerr << "\n";
  }
  void Step(int done) {
    if (shown_) std::cerr << "\r" << label_ << " " << done << "/" << total_ << std::flush;
  }

 private:
  const char* label_;
  int total_;
  bool shown_;
};

}  // namespace

int RunNew(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv),
                                    {"-o", "--music", "--title", "--seconds", "--runtime"}, {});
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    return Fail(kCommand, args.error.empty() ? "expected DIR and -o OUTPUT" : args.error,
                kExitUsage);
  }
  auto value = [&](const char* name) {
    return args.values.count(name) ? args.values.at(name) : std::string();
  };
  FolderShowOptions options;
  options.title = value("--title");
  if (const std::string seconds = value("--seconds"); !seconds.empty()) {
    const auto parsed = ParseSeconds(seconds);
    if (!parsed)
      return Fail(kCommand, "--seconds expects a whole number from 1 to 86400", kExitUsage);
    options.seconds = *parsed;
  }
  const std::string output = value("-o");
  const auto runtime = ChooseRuntime(value("--runtime"), argv[0], output);
  if (!runtime.ok()) return Fail(kCommand, runtime.error());

  // The picture readers' plug-ins are found through the application object.
  QCoreApplication app(argc, argv);
  const QString pictures_dir = QString::fromLocal8Bit(args.positional[0]);
  if (!QDir(pictures_dir).exists()) return Fail(kCommand, args.positional[0] + " is not a folder");
  const QString music_dir = QString::fromLocal8Bit(value("--music"));
  if (!music_dir.isEmpty() && !QDir(music_dir).exists()) {
    return Fail(kCommand, value("--music") + " is not a folder");
  }

  // Every file of the folders is an input, the skipped ones too: none may be replaced.
  const QStringList files = FilesInNameOrder(pictures_dir);
  const QStringList music_files = music_dir.isEmpty() ? QStringList() : FilesInNameOrder(music_dir);
  std::vector<std::string> inputs;
  for (const QStringList* list : {&files, &music_files}) {
    for (const QString& file : *list) inputs.push_back(file.toLocal8Bit().toStdString());
  }
  if (const base::Status apart = RefuseOutputOverInput(output, inputs); !apart.ok()) {
    return Fail(kCommand, apart.error());
  }

  FolderShow show;
  {
    Progress progress("reading pictures", static_cast<int>(files.size()));
    show = CollectPictures(files, [&](int done) { progress.Step(done); });
  }
  if (!music_dir.isEmpty()) CollectMelodies(music_files, &show);
  if (show.description.slides.empty()) {
    for (const SkippedFile& skipped : show.skipped) {
      std::cerr << "skipped " << skipped.file.toStdString() << ": " << skipped.reason << "\n";
    }
    return Fail(kCommand, "no picture in " + args.positional[0] + " can be shown");
  }
  ApplyShowDefaults(pictures_dir, options, &show.description);

  if (const base::Status written = package::WriteSaver(runtime.value(), output, show.description);
      !written.ok()) {
    return Fail(kCommand, written.error());
  }
  for (const SkippedFile& skipped : show.skipped) {
    std::cout << "skipped " << skipped.file.toStdString() << ": " << skipped.reason << "\n";
  }
  const std::string path =
      QFileInfo(QString::fromLocal8Bit(output)).absoluteFilePath().toStdString();
  std::cout << "wrote " << path << ": " << show.description.slides.size() << " slides, "
            << show.description.melodies.size() << " melodies\n"
            << "start it with:\n"
            << "  " << path << " /s               (full screen; any key ends it)\n"
            << "  " << path << " --presentation   (arrow keys step, Esc ends it)\n"
            << "  " << path << " /c               (settings)\n";
  return 0;
}

}  // namespace saverpack
