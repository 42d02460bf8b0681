#pragma once

// JSON views of package records for `info --json`, the extracted manifest and the manifest
// reader. Field names are the record layout's own names.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <string>

#include "package/format/Records.h"

namespace saverpack {

// Package texts decoded as the run-time decodes them (UTF-8, else Windows-1252).
QString TextToJson(const std::string& bytes);

// Effect selection strings are byte codes (effect numbers), so they appear as number arrays.
bool IsEffectSelection(const char* field_name);
QJsonArray EffectSelectionToJson(const std::string& bytes);

QJsonObject ToJson(const package::PackageTrailer& trailer);
QJsonObject ToJson(const package::SlideItemRecord& record);
QJsonObject ToJson(const package::MaskRecord& record);
QJsonObject ToJson(const package::EnterSoundRecord& record);
QJsonObject ToJson(const package::MelodyRecord& record);
QJsonObject ToJson(const package::TSCVarSizeInfo& strings);
QJsonObject ToJson(const package::PackageData& data);

}  // namespace saverpack
