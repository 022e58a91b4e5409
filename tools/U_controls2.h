// TForm5: The frames window.
#pragma once

#include <QWidget>

class TForm5 : public QWidget {
  Q_OBJECT
 public:
  // The window is only a shell so far: the controls that open it are
  // disabled and say it is not in this version. True once it is built.
  static constexpr bool Built = false;
  explicit TForm5(QWidget* parent = nullptr);
};

extern TForm5* Form5;
