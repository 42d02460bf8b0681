#pragma once

#include <QString>
#include <string_view>

namespace package {

// A package string as the program shows or uses it: decoded by PackageTextToUtf8 (UTF-8
// when valid, otherwise Windows-1252).
QString PackageText(std::string_view bytes);

}  // namespace package
