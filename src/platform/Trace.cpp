/*
 * Appends a timestamped line to the file named by SLIDESAVER_TRACE and opens the file anew on
 * every call. Nothing happens without the variable or when the file cannot be opened.
 */
#include "platform/Trace.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace platform {

void Trace(const QString& text) {
  const QByteArray path = qgetenv("SLIDESAVER_TRACE");
  if (path.isEmpty()) return;
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  QTextStream(&file) << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << ' ' << text
                     << '\n';
}

}  // namespace platform
