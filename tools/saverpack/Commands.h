#pragma once

// The tool's commands. Each gets the whole command line (argv[1] is the command's name, its
// own arguments follow) so that one may build a Qt application object from it. Exit codes:
// 0 success, 1 failure, 2 bad usage.

#include <string>
#include <string_view>
#include <vector>

namespace saverpack {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The command's own arguments: argv[2] onwards.
std::vector<std::string> CommandArgs(int argc, char** argv);

// Says "saverpack COMMAND: MESSAGE" on standard error, the one form in which the commands
// report what stops them, and returns `code` for the command to end with.
int Fail(std::string_view command, const std::string& message, int code = kExitFailure);

int RunBuild(int argc, char** argv);
int RunInfo(int argc, char** argv);
int RunExtract(int argc, char** argv);
int RunRebase(int argc, char** argv);
int RunNew(int argc, char** argv);
int RunInstallHack(int argc, char** argv);
int RunInstallIdle(int argc, char** argv);
int RunUninstallHack(int argc, char** argv);
int RunThumbnail(int argc, char** argv);
int RunExport(int argc, char** argv);

}  // namespace saverpack
