#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace flashhost {

// Lets the page read only the player's folder and the one movie; everything else (the
// network above all) is blocked. Runs on the engine's IO thread: it only reads its
// constant members.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
 public:
  LocalOnlyInterceptor(QString player_dir, QString movie_path, QObject* parent = nullptr);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

  // The rule itself, for tests.
  bool Allowed(const QUrl& url) const;

 private:
  const QString player_dir_;  // canonical, ending with '/'
  const QString movie_path_;  // canonical
};

}  // namespace flashhost
