// saverpack build MANIFEST -o OUTPUT [--runtime PATH]

#include <iostream>
#include <string_view>

#include "package/format/PackageWriter.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/Manifest.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {

constexpr std::string_view kCommand = "build";

// Skips the program name and the command word: "saverpack build m.txt -o x.scr" gives {"m.txt",
// "-o", "x.scr"}.
std::vector<std::string> CommandArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

int Fail(std::string_view command, const std::string& message, int code) {
  std::cerr << "saverpack " << command << ": " << message << "\n";
  return code;
}

int RunBuild(int argc, char** argv) {
  // "-o" and "--runtime" each take the following argument as their value; no bare flags are
  // accepted.
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"-o", "--runtime"}, {});
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    return Fail(kCommand, (args.error.empty() ? "expected MANIFEST and -o OUTPUT" : args.error),
                kExitUsage);
  }
  const std::string& manifest = args.positional[0];
  const std::string& output = args.values.at("-o");

  // The manifest is in the list from the start and ReadManifest adds the files it reads, so the
  // output check below covers the manifest as well as every file it names.
  std::vector<std::string> inputs = {manifest};
  auto description = ReadManifest(manifest, &inputs);
  if (!description.ok()) {
    return Fail(kCommand, manifest + ": " + description.error());
  }
  // The saver is renamed over the output name: were it one of the inputs, that file would
  // be gone.
  if (const base::Status apart = RefuseOutputOverInput(output, inputs); !apart.ok()) {
    return Fail(kCommand, apart.error());
  }

  // Without --runtime an empty path is passed, and ChooseRuntime decides from the program's own
  // path and the output.
  const std::string given = args.values.count("--runtime") ? args.values.at("--runtime") : "";
  const auto runtime = ChooseRuntime(given, argv[0], output);
  if (!runtime.ok()) {
    return Fail(kCommand, runtime.error());
  }
  if (const base::Status written = WriteSaver(runtime.value(), output, description.value());
      !written.ok()) {
    return Fail(kCommand, written.error());
  }
  // The summary counts slides, masks, enter sounds and melodies only after the saver has been
  // written.
  std::cout << "wrote " << output << ": " << description->slides.size() << " slides, "
            << description->masks.size() << " masks, " << description->enter_sounds.size()
            << " enter sounds, " << description->melodies.size() << " melodies\n";
  return 0;
}

}  // namespace saverpack
