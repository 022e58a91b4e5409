/*
 * Sends the launcher-entry Update signal on the session bus, carrying the application's URI and a
 * progress map. Every call does nothing when the bus is not connected.
 */
#include "platform/taskbar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const char* const AppUri = "application://org.vellumine.Vellumine.desktop";

void Send(bool visible, double progress) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      "/com/vellumine/LauncherEntry", "com.canonical.Unity.LauncherEntry", "Update");
  QVariantMap properties;
  properties.insert("progress-visible", visible);
  properties.insert("progress", progress);
  signal << QString::fromLatin1(AppUri) << properties;
  bus.send(signal);
}
}  // namespace

namespace Taskbar {

bool Available() { return QDBusConnection::sessionBus().isConnected(); }

void SetProgress(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // The percentage is clamped and sent as a fraction: 37 goes out as 0.37, and 150 as 1.0.
  Send(true, percent / 100.0);
}

void ClearProgress() { Send(false, 0.0); }

}  // namespace Taskbar
