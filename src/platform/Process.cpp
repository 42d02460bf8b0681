#include "platform/Process.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace platform {

std::optional<ToolResult> RunTool(const QString& program, const QStringList& arguments,
                                  int timeout_ms, ToolOutput output) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  if (output == ToolOutput::kForwarded) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  } else {
    process.setStandardErrorFile(QProcess::nullDevice());
  }
  process.start();
  if (!process.waitForStarted(timeout_ms)) return std::nullopt;
  ToolResult result;
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished(1000);
    result.exit_code = -1;
    result.output = process.readAllStandardOutput();
    return result;
  }
  result.output = process.readAllStandardOutput();
  result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

bool StartDetached(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}

QString NormalizeAddress(const QString& address) {
  // As a browser reads an address typed or pasted: tabs and line breaks are dropped, a
  // byte-order mark and surrounding blanks do not count.
  QString text = address;
  text.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  text = text.trimmed();
  while (text.startsWith(QChar(0xFEFF))) text = text.mid(1).trimmed();
  if (text.isEmpty()) return {};
  // "http:/host", "http:\\host" and "http:host" all mean "http://host" to a browser, and
  // so do backslashes for slashes before the query.
  static const QRegularExpression kWebScheme(QStringLiteral("^(https?):[/\\\\]*"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (const QRegularExpressionMatch m = kWebScheme.match(text); m.hasMatch()) {
    QString rest = text.mid(m.capturedLength());
    const qsizetype query = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    for (qsizetype i = 0; i < (query < 0 ? rest.size() : query); ++i) {
      if (rest[i] == QLatin1Char('\\')) rest[i] = QLatin1Char('/');
    }
    text = m.captured(1).toLower() + QStringLiteral("://") + rest;
  }
  // Tolerant parsing percent-encodes what may not stand in an address (blanks, quotes,
  // angle brackets, a stray "%", letters beyond ASCII), as a browser does before sending it.
  QUrl url(text, QUrl::TolerantMode);
  // "host:8080/page" parses as the scheme "host"; it is an address without a scheme.
  static const QRegularExpression kHostAndPort(
      QStringLiteral("^(localhost|[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+):[0-9]+(/|$)"));
  // An address that names one of the schemes opened is never given a second one.
  static const QRegularExpression kOpenedScheme(QStringLiteral("^(https?|mailto):"),
                                                QRegularExpression::CaseInsensitiveOption);
  const bool named = kOpenedScheme.match(text).hasMatch();
  if (!named && (url.scheme().isEmpty() || !url.isValid() || kHostAndPort.match(text).hasMatch())) {
    url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
  }
  if (!url.isValid()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
      scheme != QLatin1String("mailto")) {
    return {};
  }
  if (scheme != QLatin1String("mailto") && url.host().isEmpty()) return {};
  return url.toString(QUrl::FullyEncoded);
}

bool OpenAddress(const QString& address, bool wait_for_exit) {
  const QString normalized = NormalizeAddress(address);
  if (normalized.isEmpty()) return false;
  // "--" is not understood by xdg-open; the address can't start with "-" after
  // normalisation because it begins with its scheme.
  const QString opener = QStringLiteral("xdg-open");
  if (!wait_for_exit) return StartDetached(opener, {normalized});
  return RunTool(opener, {normalized}, kNoTimeLimit, ToolOutput::kForwarded).has_value();
}

}  // namespace platform
