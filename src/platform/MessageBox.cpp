/*
 * Writes each message to standard error, then shows a modal box only when a QApplication exists,
 * boxes are on, no termination was requested and the Qt platform is neither offscreen nor minimal.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <atomic>
#include <cstdio>

#include "platform/TerminationSignals.h"

namespace platform {
namespace {

// Boxes are on until SetMessageBoxesShown(false) switches them off.
std::atomic<bool> g_boxes_shown{true};

}  // namespace

void SetMessageBoxesShown(bool shown) { g_boxes_shown = shown; }

void ShowMessage(const QString& caption, const QString& text, MessageIcon icon, QWidget* parent) {
  std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
               text.toLocal8Bit().constData());
  std::fflush(stderr);
  if (!g_boxes_shown.load() || TerminationRequested()) return;
  // A QCoreApplication or QGuiApplication without widgets cannot show a QMessageBox.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QString platform_name = QGuiApplication::platformName();
  if (platform_name == QLatin1String("offscreen") || platform_name == QLatin1String("minimal")) {
    return;
  }
  QMessageBox::Icon qt_icon = QMessageBox::NoIcon;
  switch (icon) {
    case MessageIcon::kInformation:
      qt_icon = QMessageBox::Information;
      break;
    case MessageIcon::kWarning:
      qt_icon = QMessageBox::Warning;
      break;
    case MessageIcon::kError:
      qt_icon = QMessageBox::Critical;
      break;
    case MessageIcon::kNone:
      break;
  }
  QString shown = text;
  // Only the box gets "\r\n" turned into "\n"; standard error got the text unchanged.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(qt_icon, caption, shown, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace platform
