// saverpack: builds, inspects and unpacks saver packages.

#include <cstring>
#include <iostream>

#include "saverpack/Commands.h"
#include "saverpack/RenderEffect.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);  // gets the whole command line; argv[1] is the name
  const char* usage;
};

// One row per command.
const Command kCommands[] = {
    {"build", saverpack::RunBuild, "build MANIFEST -o OUTPUT [--runtime PATH]"},
    {"info", saverpack::RunInfo, "info FILE [--json]"},
    {"extract", saverpack::RunExtract, "extract FILE -o DIR"},
    {"rebase", saverpack::RunRebase, "rebase FILE -o OUTPUT [--runtime PATH]"},
    {"new", saverpack::RunNew,
     "new DIR -o OUTPUT [--music DIR] [--title TEXT] [--seconds N] [--runtime PATH]"},
    {"install-hack", saverpack::RunInstallHack, "install-hack FILE.scr"},
    {"install-idle", saverpack::RunInstallIdle, "install-idle FILE.scr [--after MINUTES] | --off"},
    {"render-effect", saverpack::RunRenderEffect,
     "render-effect --effect N --size WxH [--steps S] [--from IMAGE] [--to IMAGE] -o DIR"},
};

int Usage(std::ostream& out, int code) {
  out << "usage:\n";
  for (const Command& command : kCommands) out << "  saverpack " << command.usage << "\n";
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(std::cerr, saverpack::kExitUsage);
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(std::cout, 0);
  for (const Command& command : kCommands) {
    if (!std::strcmp(argv[1], command.name)) return command.run(argc, argv);
  }
  std::cerr << "saverpack: unknown command " << argv[1] << "\n";
  return Usage(std::cerr, saverpack::kExitUsage);
}
