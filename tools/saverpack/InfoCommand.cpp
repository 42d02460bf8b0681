// saverpack info FILE [--json]

#include <QJsonDocument>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string_view>

#include "package/format/PackageReader.h"
#include "package/format/PackageText.h"
#include "package/format/RecordLayout.h"
#include "saverpack/CommandLine.h"
#include "saverpack/Commands.h"
#include "saverpack/PackageJson.h"

namespace saverpack {
namespace {

// Used as the prefix of every failure message this command reports through Fail.
constexpr std::string_view kCommand = "info";

// Texts decoded as the run-time decodes them; control bytes shown as escapes so the listing
// stays one line per field.
std::string Quote(const std::string& bytes) {
  std::string out = "\"";
  // The text is converted to UTF-8 before escaping, so the checks below see UTF-8 bytes. Bytes of
  // 0x80 and above pass through unchanged, which keeps multi-byte characters whole. A tab (0x09)
  // becomes \x09 and a quote becomes \".
  for (unsigned char c : package::PackageTextToUtf8(bytes)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Five bytes hold a backslash, the x, two hex digits and the terminating null.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Lists each byte as an unsigned number rather than as text, for fields whose bytes are effect
// numbers. For example, bytes 1 and 5 give "[1, 5]", and an empty string gives "[]".
std::string Codes(const std::string& bytes) {
  std::string out = "[";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  return out + "]";
}

// Visitor handed to package::VisitFields, with one method per field kind. Each method prints one
// "name: value" line after the indent and ignores the leading index and width arguments.
struct TextPrinter {
  std::ostream& out;
  const char* indent;

  void Int(int, const char* name, int32_t v) const { out << indent << name << ": " << v << "\n"; }
  void Flag(int, const char* name, bool v) const {
    out << indent << name << ": " << (v ? "true" : "false") << "\n";
  }
  // Cast to int so the byte prints as a number, not as a character.
  void Byte(int, const char* name, uint8_t v) const {
    out << indent << name << ": " << static_cast<int>(v) << "\n";
  }
  void FixedText(int, int, const char* name, const std::string& v) const {
    out << indent << name << ": " << Quote(v) << "\n";
  }
  void CountedText(int, int, const char* name, const std::string& v) const {
    // Counted texts that hold effect selections print as number lists, the same way the strings
    // section does below.
    out << indent << name << ": " << (IsEffectSelection(name) ? Codes(v) : Quote(v)) << "\n";
  }
};

// Prints a header with the record count, then each record's index and its fields indented one
// level deeper. It accepts any record type that VisitFields can walk.
template <class T>
void PrintTable(std::ostream& out, const char* title, const std::vector<T>& records) {
  out << title << " (" << records.size() << "):\n";
  for (size_t i = 0; i < records.size(); ++i) {
    out << "  [" << i << "]\n";
    package::VisitFields(records[i], TextPrinter{out, "    "});
  }
}

}  // namespace

int RunInfo(int argc, char** argv) {
  // Only the --json flag is accepted. The command needs exactly one positional FILE, otherwise it
  // exits with the usage code.
  const ParsedArgs args = ParseArgs(CommandArgs(argc, argv), {}, {"--json"});
  if (!args.error.empty() || args.positional.size() != 1) {
    return Fail(kCommand, (args.error.empty() ? "expected FILE" : args.error), kExitUsage);
  }
  const std::string& file = args.positional[0];
  auto read = package::ReadPackageFile(file, package::ReadForm::Full);
  if (!read.ok()) {
    return Fail(kCommand, file + ": " + read.error());
  }
  const package::PackageData& data = read.value();

  // With --json, only the JSON form is written and the text listing is skipped.
  if (args.flags.count("--json")) {
    std::cout << QJsonDocument(ToJson(data)).toJson(QJsonDocument::Indented).toStdString();
    return 0;
  }
  // The whole listing is built in memory and written to standard output in one piece at the end.
  std::ostringstream out;
  out << "File: " << file << "\n"
      << "FileSize: " << data.file_size << "\n"
      << "PackageStart: " << data.package_start << "\n"
      << "Trailer:\n";
  package::VisitFields(data.trailer, TextPrinter{out, "  "});
  out << "Strings:\n";
  package::VisitStrings(data.strings, [&](const char* name, const std::string& text) {
    out << "  " << name << ": " << (IsEffectSelection(name) ? Codes(text) : Quote(text)) << "\n";
  });
  PrintTable(out, "Slides", data.items);
  PrintTable(out, "Masks", data.masks);
  PrintTable(out, "EnterSounds", data.enter_sounds);
  PrintTable(out, "Melodies", data.melodies);
  // The header carries the count, followed by one line per problem string reported by the reader.
  out << "Unusable (" << data.unusable_files.size() << "):\n";
  for (const std::string& problem : data.unusable_files) out << "  " << problem << "\n";
  std::cout << out.str();
  return 0;
}

}  // namespace saverpack
