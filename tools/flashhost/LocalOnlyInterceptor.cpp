#include "LocalOnlyInterceptor.h"

#include <QFileInfo>

namespace flashhost {
namespace {

QString Canonical(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QString() : c;
}

}  // namespace

LocalOnlyInterceptor::LocalOnlyInterceptor(QString player_dir, QString movie_path, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent),
      player_dir_(Canonical(player_dir) + QLatin1Char('/')),
      movie_path_(Canonical(movie_path)) {}

void LocalOnlyInterceptor::SetMovie(const QString& movie_path) {
  const QString canonical = Canonical(movie_path);
  QMutexLocker lock(&mutex_);
  movie_path_ = canonical;
}

bool LocalOnlyInterceptor::Allowed(const QUrl& url) const {
  const QString scheme = url.scheme();
  // The player makes its worker and audio from memory.
  if (scheme == QLatin1String("blob") || scheme == QLatin1String("data")) return true;
  if (scheme != QLatin1String("file")) return false;
  // Links are resolved, so a link inside the player's folder cannot lead out of it.
  const QString path = Canonical(url.toLocalFile());
  if (path.isEmpty()) return false;
  {
    QMutexLocker lock(&mutex_);
    if (!movie_path_.isEmpty() && path == movie_path_) return true;
  }
  return player_dir_.size() > 1 && path.startsWith(player_dir_);
}

void LocalOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!Allowed(info.requestUrl())) info.block(true);
}

}  // namespace flashhost
