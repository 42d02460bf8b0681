/*
 * Turns a read package into Qt JSON objects whose keys are the record layout's own field names.
 * The JsonWriter visitor is handed to package::VisitFields for each record type, and each field
 * callback inserts one key into the shared object it points at. Texts are decoded with
 * PackageTextToUtf8, while the two effect selection fields become arrays of byte numbers. ToJson
 * of PackageData nests the trailer, the strings, the four record tables and the list of unusable
 * files into one object.
 */
#include "saverpack/PackageJson.h"

#include <cstring>

#include "package/format/PackageText.h"
#include "package/format/RecordLayout.h"

namespace saverpack {
namespace {

// Field visitor for VisitFields; the unnamed int arguments are ignored, so only each field's name
// and value reach the JSON object.
struct JsonWriter {
  QJsonObject* object;

  void Int(int, const char* name, int32_t value) const { object->insert(name, value); }
  void Flag(int, const char* name, bool value) const { object->insert(name, value); }
  void Byte(int, const char* name, uint8_t value) const { object->insert(name, value); }
  void FixedText(int, int, const char* name, const std::string& value) const {
    object->insert(name, TextToJson(value));
  }
  // Only counted texts are checked for effect selections; fixed texts are always decoded as text.
  void CountedText(int, int, const char* name, const std::string& value) const {
    if (IsEffectSelection(name)) {
      object->insert(name, EffectSelectionToJson(value));
    } else {
      object->insert(name, TextToJson(value));
    }
  }
};

template <class T>
QJsonObject RecordToJson(const T& record) {
  QJsonObject object;
  package::VisitFields(record, JsonWriter{&object});
  return object;
}

template <class T>
QJsonArray TableToJson(const std::vector<T>& records) {
  QJsonArray array;
  for (const T& record : records) array.append(RecordToJson(record));
  return array;
}

}  // namespace

QString TextToJson(const std::string& bytes) {
  return QString::fromStdString(package::PackageTextToUtf8(bytes));
}

// Exact, case-sensitive match on the two layout names; any other spelling is treated as ordinary
// text.
bool IsEffectSelection(const char* field_name) {
  return std::strcmp(field_name, "EffectList") == 0 || std::strcmp(field_name, "ItemEffects") == 0;
}

QJsonArray EffectSelectionToJson(const std::string& bytes) {
  QJsonArray array;
  // Iterating as unsigned char keeps codes above 127 positive, so byte 0xC8 appears as 200 rather
  // than -56.
  for (unsigned char code : bytes) array.append(static_cast<int>(code));
  return array;
}

QJsonObject ToJson(const package::PackageTrailer& trailer) { return RecordToJson(trailer); }
QJsonObject ToJson(const package::SlideItemRecord& record) { return RecordToJson(record); }
QJsonObject ToJson(const package::MaskRecord& record) { return RecordToJson(record); }
QJsonObject ToJson(const package::EnterSoundRecord& record) { return RecordToJson(record); }
QJsonObject ToJson(const package::MelodyRecord& record) { return RecordToJson(record); }

// Must split fields the same way as JsonWriter::CountedText, so a field has the same JSON form in
// both views.
QJsonObject ToJson(const package::TSCVarSizeInfo& strings) {
  QJsonObject object;
  package::VisitStrings(strings, [&](const char* name, const std::string& text) {
    if (IsEffectSelection(name)) {
      object.insert(name, EffectSelectionToJson(text));
    } else {
      object.insert(name, TextToJson(text));
    }
  });
  return object;
}

QJsonObject ToJson(const package::PackageData& data) {
  QJsonObject object;
  // Offsets are cast to qint64 so that QJsonValue stores them as 64-bit integers.
  object.insert("fileSize", static_cast<qint64>(data.file_size));
  object.insert("packageStart", static_cast<qint64>(data.package_start));
  object.insert("trailer", ToJson(data.trailer));
  object.insert("strings", ToJson(data.strings));
  object.insert("slides", TableToJson(data.items));
  object.insert("masks", TableToJson(data.masks));
  object.insert("enterSounds", TableToJson(data.enter_sounds));
  object.insert("melodies", TableToJson(data.melodies));
  QJsonArray unusable;
  // Problems are copied as given, and the "unusable" key is present even when the array is empty.
  for (const std::string& problem : data.unusable_files) {
    unusable.append(QString::fromStdString(problem));
  }
  object.insert("unusable", unusable);
  return object;
}

}  // namespace saverpack
