/*
 * A file-level count of open WaitCursor scopes. The first scope to open sets the wait override
 * cursor, and the last to close restores the normal one.
 */
#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int openScopes = 0;
}  // namespace

WaitCursor::WaitCursor() {
  // The post-increment makes only the change from 0 to 1 set the cursor.
  if (openScopes++ == 0) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
  if (--openScopes == 0) QGuiApplication::restoreOverrideCursor();
}

int WaitCursor::OpenScopes() { return openScopes; }
