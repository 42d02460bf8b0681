// saverpack build MANIFEST -o OUTPUT [--runtime PATH]

#include <iostream>

#include "package/format/PackageWriter.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/Manifest.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {

std::vector<std::string> CommandArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

int RunBuild(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"-o", "--runtime"}, {});
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    std::cerr << "saverpack build: "
              << (args.error.empty() ? "expected MANIFEST and -o OUTPUT" : args.error) << "\n";
    return kExitUsage;
  }
  const std::string& manifest = args.positional[0];
  const std::string& output = args.values.at("-o");

  std::vector<std::string> inputs = {manifest};
  auto description = ReadManifest(manifest, &inputs);
  if (!description.ok()) {
    std::cerr << "saverpack build: " << manifest << ": " << description.error() << "\n";
    return kExitFailure;
  }
  // The saver is renamed over the output name: were it one of the inputs, that file would
  // be gone.
  if (const base::Status apart = RefuseOutputOverInput(output, inputs); !apart.ok()) {
    std::cerr << "saverpack build: " << apart.error() << "\n";
    return kExitFailure;
  }

  const std::string given = args.values.count("--runtime") ? args.values.at("--runtime") : "";
  const auto runtime = ChooseRuntime(given, argv[0], output);
  if (!runtime.ok()) {
    std::cerr << "saverpack build: " << runtime.error() << "\n";
    return kExitFailure;
  }
  if (const base::Status written = WriteSaver(runtime.value(), output, description.value());
      !written.ok()) {
    std::cerr << "saverpack build: " << written.error() << "\n";
    return kExitFailure;
  }
  std::cout << "wrote " << output << ": " << description->slides.size() << " slides, "
            << description->masks.size() << " masks, " << description->enter_sounds.size()
            << " enter sounds, " << description->melodies.size() << " melodies\n";
  return 0;
}

}  // namespace saverpack
