#pragma once

#include <QMutex>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace flashhost {

// Lets the page read only the player's folder and the one movie; everything else (the
// network above all) is blocked. Runs on the engine's IO thread; the movie changes on the
// main thread, so it is read under a lock.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  LocalOnlyInterceptor(QString player_dir, QString movie_path, QObject* parent = nullptr);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
  // The one movie the page may read from now on (empty: none).
  void SetMovie(const QString& movie_path);

  // The rule itself, for tests.
  bool Allowed(const QUrl& url) const;

 private:
  const QString player_dir_;  // canonical, ending with '/'
  mutable QMutex mutex_;
  QString movie_path_;  // canonical; guarded by mutex_
};

}  // namespace flashhost
