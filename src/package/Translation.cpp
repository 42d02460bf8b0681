/*
 * Parses translation text into parallel lists of keys and translations, and keeps one process-wide
 * table for captions. LoadTranslation replaces that table, Translate looks a caption up in it, and
 * FreeTranslation drops it. After FreeTranslation, captions pass through unchanged.
 */
#include "package/Translation.h"

#include <optional>

namespace package {
namespace {

constexpr std::string_view kLineBreakMark = "#13";

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  // The search resumes after each match, so replaced text is never scanned again. For example,
  // "\r\n\r\n" becomes "#13#13".
  for (size_t found; (found = text.find(from, start)) != std::string_view::npos;
       start = found + from.size()) {
    out.append(text.substr(start, found - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

std::optional<TranslationTable>& CurrentTable() {
  static std::optional<TranslationTable> table;
  return table;
}

}  // namespace

TranslationTable TranslationTable::Parse(std::string_view text, std::string_view section) {
  TranslationTable table;
  std::string_view current_section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // CRLF is one break; a lone CR or LF is one too, so "\n\r" leaves an empty line between.
    start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);

    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      // A section line is taken even while filtering, so the pairs after it are kept only when it
      // equals `section`.
      current_section = line;
    } else if (section.empty() || section == current_section) {
      table.keys_.emplace_back(line.substr(0, equals));
      table.translations_.emplace_back(line.substr(equals + 1));
    }
  }
  return table;
}

std::string TranslationTable::Translate(std::string_view source) const {
  // Keys hold line breaks as "#13", so the source is converted before comparing. The search is
  // linear, and the first match wins.
  const std::string key = ReplaceAll(source, "\r\n", kLineBreakMark);
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return ReplaceAll(translations_[i], kLineBreakMark, "\r\n");
  return std::string(source);
}

void LoadTranslation(std::string_view text, std::string_view section) {
  CurrentTable() = TranslationTable::Parse(text, section);
}

std::string Translate(std::string_view source) {
  const std::optional<TranslationTable>& table = CurrentTable();
  return table ? table->Translate(source) : std::string(source);
}

void FreeTranslation() { CurrentTable().reset(); }

}  // namespace package
