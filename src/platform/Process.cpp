#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"

extern char** environ;

namespace platform {
namespace {

// Returns the child's pid, or -errno.
pid_t Spawn(const QString& program, const QStringList& arguments) {
  std::vector<std::string> storage;
  storage.reserve(arguments.size() + 1);
  storage.push_back(program.toStdString());
  for (const QString& a : arguments) storage.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  return rc == 0 ? pid : -rc;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int ExecuteAndWait(const QString& program, const QStringList& arguments, const QString& title) {
  const pid_t pid = Spawn(program, arguments);
  if (pid < 0) {
    ShowMessage(title, QString::fromLocal8Bit(std::strerror(-pid)), MessageIcon::kNone);
    return -1;
  }
  return WaitForExit(pid);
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
  const pid_t pid = Spawn(QStringLiteral("xdg-open"), {normalized});
  if (pid < 0) return false;
  if (wait_for_exit) {
    WaitForExit(pid);
  } else {
    // Reap it in the background so no zombie is left.
    std::thread([pid] { WaitForExit(pid); }).detach();
  }
  return true;
}

}  // namespace platform
