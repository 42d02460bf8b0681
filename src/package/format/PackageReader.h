#pragma once

// Reads a saver package from the end of a file: the trailer and magic, the 18 strings and,
// in the full form, the four record tables. Everything read is checked against the file:
// a package whose sizes, counts, tables or strings do not fit inside it is reported as
// damaged, and nothing larger than the file is ever allocated. A record whose data lies
// outside the package only makes its own file unusable (PackageData::unusable_files).

#include <string>

#include "base/Result.h"
#include "package/format/ByteSource.h"
#include "package/format/Records.h"

namespace package {

enum class ReadForm {
  Full,        // trailer, strings and the record tables (screen saver, presentation)
  ConfigOnly,  // trailer and strings only (configuration box)
};

[[nodiscard]] base::Result<PackageData> ReadPackage(ByteSource& source, ReadForm form);
[[nodiscard]] base::Result<PackageData> ReadPackageFile(const std::string& path, ReadForm form);

// One length-prefixed string at `*position`, which must stay below `limit`; advances the
// position past it. False when the string runs past the limit.
[[nodiscard]] bool ReadPackageString(ByteSource& source, int64_t* position, int64_t limit,
                                     std::string* text);

}  // namespace package
