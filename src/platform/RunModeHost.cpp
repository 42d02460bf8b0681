#include "platform/RunModeHost.h"

#include <QFileInfo>

namespace platform {

RunModeRequest ParseRunModeArguments(const QStringList& args) {
  RunModeRequest request;
  const QString first = args.isEmpty() ? QString() : args.first().toUpper();
  request.switch_char = first.size() >= 2 ? first.at(1) : QChar();
  if (request.switch_char == u'P') {
    request.mode = RunMode::kPreview;
  } else if (request.switch_char == u'S') {
    request.mode = RunMode::kSaver;
  } else if (request.switch_char == u'A') {
    request.mode = RunMode::kPasswordChange;
  }
  if (args.size() >= 2) {
    bool ok = false;
    const qulonglong id = args.at(1).toULongLong(&ok, 10);
    if (ok) request.target_window = id;
  }
  return request;
}

bool IsPresentationName(const QString& executable_path) {
  return QFileInfo(executable_path).fileName().toUpper().endsWith(QStringLiteral(".EXE"));
}

}  // namespace platform
