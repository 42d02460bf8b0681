// saverpack rebase FILE -o OUTPUT [--runtime PATH]
//
// Moves the package at the end of any file (a saver of ours, or one built for another
// run-time) onto our run-time, byte for byte. Nothing of FILE but its package is copied,
// and nothing of it is run.

#include <iostream>

#include "package/format/ByteSource.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {

int RunRebase(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"-o", "--runtime"}, {});
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    std::cerr << "saverpack rebase: "
              << (args.error.empty() ? "expected FILE and -o OUTPUT" : args.error) << "\n";
    return kExitUsage;
  }
  const std::string& input = args.positional[0];
  const std::string& output = args.values.at("-o");
  auto fail = [](const std::string& why) {
    std::cerr << "saverpack rebase: " << why << "\n";
    return kExitFailure;
  };

  package::FileByteSource file;
  if (!file.Open(input)) return fail(input + ": " + file.error());
  // The whole package is checked first, so a damaged one is refused here rather than when
  // the saver starts.
  auto data = package::ReadPackage(file, package::ReadForm::Full);
  if (!data.ok()) return fail(input + ": " + data.error());
  if (const base::Status apart = RefuseOutputOverInput(output, {input}); !apart.ok()) {
    return fail(apart.error());
  }

  std::vector<uint8_t> package(static_cast<size_t>(data->file_size - data->package_start));
  if (!file.ReadAt(data->package_start, package.data(), package.size())) {
    return fail(input + ": cannot read the package");
  }
  const std::string given = args.values.count("--runtime") ? args.values.at("--runtime") : "";
  const auto runtime = ChooseRuntime(given, argv[0], output);
  if (!runtime.ok()) return fail(runtime.error());
  if (const base::Status written = package::WriteSaverWithPackage(runtime.value(), output, package);
      !written.ok()) {
    return fail(written.error());
  }
  std::cout << "wrote " << output << ": the package of " << input << " (" << package.size()
            << " bytes, " << data->items.size() << " slides) on this run-time\n";
  return 0;
}

}  // namespace saverpack
