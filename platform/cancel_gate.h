// Work that replaces a picture and may be given up (opening a file): while
// a gate is open, pumped events still repaint and animate, but keys and
// clicks reach nothing except Esc and a cancel button, which mark the gate
// cancelled. The work asks Cancelled() at its progress points.
#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;

class TCancelGate : public QObject {
 public:
  // The button may be null: then only Esc cancels.
  explicit TCancelGate(QAbstractButton* cancelButton);
  ~TCancelGate() override;
  TCancelGate(const TCancelGate&) = delete;
  TCancelGate& operator=(const TCancelGate&) = delete;

  bool Cancelled() const { return cancelled_; }
  void Cancel() { cancelled_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QAbstractButton> button_;
  QMetaObject::Connection clicked_;
  bool cancelled_ = false;
};
