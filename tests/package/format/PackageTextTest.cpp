/*
 * Checks that PackageTextToUtf8 passes bytes through unchanged when the whole input is valid
 * UTF-8, and otherwise decodes every byte as Windows-1252, using one table of byte strings and
 * their expected UTF-8 text.
 */
#include "package/format/PackageText.h"

#include <gtest/gtest.h>

namespace package {
namespace {

TEST(PackageText, ValidUtf8StaysAndAnythingElseIsWindows1252) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;  // UTF-8
  } cases[] = {
      {"ascii", "Harbour", "Harbour"},
      {"empty", "", ""},
      {"utf-8", "Caf\xC3\xA9 \xE2\x80\x94 \xC3\x84rger", "Café — Ärger"},
      {"utf-8 four bytes", "\xF0\x9F\x8C\x8A", "\xF0\x9F\x8C\x8A"},
      {"latin-1 range", "Caf\xE9 \xC4rger \xFF", "Café Ärger ÿ"},
      {"typographic 0x80-0x9F", "\x80\x85\x91\x92\x93\x94\x96\x97\x99\x9F", "€…‘’“”–—™Ÿ"},
      {"undefined bytes keep their value", "\x81\x8D\x8F\x90\x9D",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      // Not UTF-8, so every byte is Windows-1252, the valid-looking pair included.
      {"mixed", "\xC3\xA9\xE9", "Ã©é"},
      {"overlong slash", "\xC0\xAF", "À¯"},
      {"surrogate", "\xED\xA0\x80", "í\xC2\xA0€"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "ô\xC2\x90€€"},
      {"cut sequence", "ab\xE2\x80", "abâ€"},
      {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // The case name is streamed into each failure so a mismatch names its row; the zero-byte row
  // builds both strings with an explicit length because a plain literal would stop at the NUL.
  for (const auto& c : cases) EXPECT_EQ(PackageTextToUtf8(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace package
