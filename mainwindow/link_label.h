// A label that may open something when clicked. Linked, it looks like a link
// (underlined, the pointing hand) and runs OnClick; unlinked, it is plain text
// and a click does nothing.
#pragma once

#include <QLabel>
#include <functional>

class TLinkLabel : public QLabel {
 public:
  explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);
  void SetLinked(bool linked);
  bool Linked() const { return linked_; }
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool linked_ = false;
};
