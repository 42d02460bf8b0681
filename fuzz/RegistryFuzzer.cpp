// libFuzzer target: any text as a settings (registry) file. A file that parses must come
// back the same after writing and reading it again; salvaging never fails, keeps everything
// of a whole file, and what it keeps of a damaged one is itself a whole file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryFormat.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<platform::RegistryTree> parsed = platform::ParseRegistry(text, &error);

  std::vector<std::string> problems;
  const platform::RegistryTree salvaged = platform::SalvageRegistry(text, &problems);
  const std::string salvaged_text = platform::SerializeRegistry(salvaged);
  Check(platform::ParseRegistry(salvaged_text, nullptr).has_value());

  if (!parsed) {
    Check(!error.empty() && !problems.empty() && problems.front() == error);
    return 0;
  }
  Check(problems.empty());
  const std::string written = platform::SerializeRegistry(*parsed);
  Check(written == salvaged_text);
  const std::optional<platform::RegistryTree> again = platform::ParseRegistry(written, &error);
  Check(again.has_value());
  Check(platform::SerializeRegistry(*again) == written);
  return 0;
}
