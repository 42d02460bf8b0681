#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace package {

// The section of a translation table that holds the run-time's captions.
inline constexpr std::string_view kTranslationSection = "Screen Saver";

// A translation table: lines split at CR, LF or CRLF. A line without "=" names the current
// section (exactly as written; the empty line names the empty section, which is also the
// section before the first such line). A line with "=" is a pair: key before the first "=",
// translation after it, nothing trimmed. Within both, "#13" stands for a line break.
class TranslationTable {
 public:
  // Keeps the pairs of `section`, or of every section when `section` is empty.
  static TranslationTable Parse(std::string_view text, std::string_view section);

  // The translation of `source` (its CRLF pairs written as "#13" for the lookup; the first
  // matching key wins, letter case counts), or `source` itself.
  std::string Translate(std::string_view source) const;

  size_t size() const { return keys_.size(); }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> translations_;
};

// The run's table, built by the package reader and used by every window's captions. Main
// thread only.
void LoadTranslation(std::string_view text, std::string_view section);
// Without a table (before loading, after freeing) the source comes back unchanged.
std::string Translate(std::string_view source);
void FreeTranslation();

}  // namespace package
