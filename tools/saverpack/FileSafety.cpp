/*
 * Keeps a command from writing over one of its own inputs by comparing device and inode numbers
 * from stat, so two different paths to one file still match. RefuseOutputOverInput turns the input
 * InputReplacedBy finds into an error status.
 */
#include "saverpack/FileSafety.h"

#include <sys/stat.h>

namespace saverpack {

std::string InputReplacedBy(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out {};
  // An output that stat cannot reach counts as new and matches no input.
  if (::stat(output.c_str(), &out) != 0) return {};
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      return input;
    }
  }
  return {};
}

base::Status RefuseOutputOverInput(const std::string& output,
                                   const std::vector<std::string>& inputs) {
  const std::string input = InputReplacedBy(output, inputs);
  if (input.empty()) return base::Status::Ok();
  return base::Status::Error("the output " + output + " is the input " + input +
                             "; it would be replaced. Choose another output name");
}

}  // namespace saverpack
