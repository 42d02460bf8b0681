// saverpack rebase FILE -o OUTPUT [--runtime PATH]
//
// Moves the package at the end of any file (a saver of ours, or one built for another
// run-time) onto our run-time, byte for byte. Nothing of FILE but its package is copied,
// and nothing of it is run.

#include <iostream>
#include <string_view>

#include "package/format/ByteSource.h"
#include "package/format/PackageReader.h"
#include "package/format/PackageWriter.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/FileSafety.h"
#include "saverpack/RuntimeLocator.h"

namespace saverpack {

constexpr std::string_view kCommand = "rebase";

int RunRebase(int argc, char** argv) {
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {"-o", "--runtime"}, {});
  if (!args.error.empty() || args.positional.size() != 1 || !args.values.count("-o")) {
    return Fail(kCommand, (args.error.empty() ? "expected FILE and -o OUTPUT" : args.error),
                kExitUsage);
  }
  const std::string& input = args.positional[0];
  const std::string& output = args.values.at("-o");

  package::FileByteSource file;
  if (!file.Open(input)) return Fail(kCommand, input + ": " + file.error());
  // The whole package is checked first, so a damaged one is refused here rather than when
  // the saver starts.
  auto data = package::ReadPackage(file, package::ReadForm::Full);
  if (!data.ok()) return Fail(kCommand, input + ": " + data.error());
  if (const base::Status apart = RefuseOutputOverInput(output, {input}); !apart.ok()) {
    return Fail(kCommand, apart.error());
  }

  std::vector<uint8_t> package(static_cast<size_t>(data->file_size - data->package_start));
  if (!file.ReadAt(data->package_start, package.data(), package.size())) {
    return Fail(kCommand, input + ": cannot read the package");
  }
  const std::string given = args.values.count("--runtime") ? args.values.at("--runtime") : "";
  const auto runtime = ChooseRuntime(given, argv[0], output);
  if (!runtime.ok()) return Fail(kCommand, runtime.error());
  if (const base::Status written = package::WriteSaverWithPackage(runtime.value(), output, package);
      !written.ok()) {
    return Fail(kCommand, written.error());
  }
  std::cout << "wrote " << output << ": the package of " << input << " (" << package.size()
            << " bytes, " << data->items.size() << " slides) on this run-time\n";
  return 0;
}

}  // namespace saverpack
