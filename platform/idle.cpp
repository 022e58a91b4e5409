#include "platform/idle.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/guard.h"

namespace {
std::function<void()> handler;
QMetaObject::Connection connection;
int gates = 0;
bool running = false;
}  // namespace

namespace Idle {

void SetHandler(std::function<void()> h) {
  QObject::disconnect(connection);
  handler = std::move(h);
  if (!handler) return;
  QCoreApplication* app = QCoreApplication::instance();
  QAbstractEventDispatcher* dispatcher =
      app ? QAbstractEventDispatcher::instance(app->thread()) : QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  // aboutToBlock is emitted only when a loop is about to wait for events:
  // exec() of the main or a modal loop, never processEvents() without
  // WaitForMoreEvents.
  connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { RunHandler(); });
}

void RunHandler() {
  if (!handler || gates > 0 || running) return;
  running = true;
  GuardedCall([] { handler(); });
  running = false;
}

bool Gated() { return gates > 0; }

}  // namespace Idle

IdleGate::IdleGate() { ++gates; }
IdleGate::~IdleGate() { --gates; }
