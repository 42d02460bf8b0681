#pragma once

// Package strings come from a Windows tool that stores them in the system's ANSI code page,
// or from ours, which stores UTF-8. Every package string that is shown, opened or parsed as
// text is decoded here, one way: as UTF-8 when its bytes are valid UTF-8, otherwise as
// Windows-1252 (Latin-1 with the typographic characters in 0x80-0x9F).

#include <string>
#include <string_view>

namespace package {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The text of package string `bytes`, as UTF-8.
std::string PackageTextToUtf8(std::string_view bytes);

}  // namespace package
