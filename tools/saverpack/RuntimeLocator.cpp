/*
 * Locates the bare run-time executable that a saver is built on. RuntimeCandidates lists fixed
 * paths relative to the tool's own folder, FindRuntime returns the first of them that is a regular
 * file the process may execute, and ChooseRuntime falls back on it only when no path was given.
 * Whichever path is chosen is then checked by CheckRuntime, which refuses a file already ending
 * with the package magic, and is refused when it is the same file as the output.
 */
#include "saverpack/RuntimeLocator.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "package/format/Records.h"

namespace saverpack {

namespace fs = std::filesystem;

std::vector<std::string> RuntimeCandidates(const std::string& tool_path) {
  const fs::path dir = fs::path(tool_path).parent_path();
  std::vector<std::string> candidates;
  for (const fs::path& relative :
       {fs::path("slidesaver"), fs::path("../src/slidesaver"), fs::path("../../src/slidesaver"),
        fs::path("../bin/slidesaver"), fs::path("../lib/slidesaver/slidesaver")}) {
    // lexically_normal collapses "../" in the text alone; a tool at /opt/x/bin/saverpack with
    // "../lib/slidesaver/slidesaver" gives /opt/x/lib/slidesaver/slidesaver.
    candidates.push_back((dir / relative).lexically_normal().string());
  }
  return candidates;
}

base::Result<std::string> FindRuntime(const std::string& tool_path) {
  std::string looked;
  for (const std::string& candidate : RuntimeCandidates(tool_path)) {
    std::error_code ec;
    // The error_code form makes a missing file yield false instead of throwing; access with X_OK
    // checks execute permission.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    // Each refused candidate goes on its own indented line of the error message.
    looked += "\n  " + candidate;
  }
  return base::Result<std::string>::Error(
      "cannot find the slidesaver run-time; pass --runtime PATH. Looked in:" + looked);
}

std::string OwnExecutablePath(const char* argv0) {
  std::error_code ec;
  // On Linux this link names the running binary; otherwise argv0, or "saverpack" when it is null,
  // is made absolute against the current folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  return fs::absolute(argv0 ? argv0 : "saverpack", ec).string();
}

base::Status CheckRuntime(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    return base::Status::Error("the run-time " + path + " is not a file");
  }
  std::ifstream in(path, std::ios::binary);
  const auto size = static_cast<std::streamoff>(fs::file_size(path, ec));
  // The magic check runs only when the size is known and at least kMagicSize; otherwise the file
  // passes.
  if (!ec && size >= package::kMagicSize) {
    std::string tail(package::kMagicSize, '\0');
    in.seekg(size - package::kMagicSize);
    if (in.read(tail.data(), package::kMagicSize) && tail == package::kMagic) {
      return base::Status::Error("the run-time " + path +
                                 " already carries a saver package; pass the bare run-time");
    }
  }
  return base::Status::Ok();
}

}  // namespace saverpack

namespace saverpack {

base::Result<std::string> ChooseRuntime(const std::string& given, const char* argv0,
                                        const std::string& output) {
  using R = base::Result<std::string>;
  std::string runtime = given;
  if (runtime.empty()) {
    auto found = FindRuntime(OwnExecutablePath(argv0));
    if (!found.ok()) return R::Error(found.error());
    runtime = found.value();
  }
  if (const base::Status ok = CheckRuntime(runtime); !ok.ok()) return R::Error(ok.error());
  std::error_code ec;
  // With an error_code, a missing output yields false, so a not yet existing output is accepted.
  if (fs::equivalent(runtime, output, ec)) {
    return R::Error("the output would replace the run-time " + runtime);
  }
  return runtime;
}

}  // namespace saverpack
