// TForm14: The script window.
#pragma once

#include <QWidget>

class TForm14 : public QWidget {
  Q_OBJECT
 public:
  // The window is only a shell so far: the controls that open it are
  // disabled and say it is not in this version. True once it is built.
  static constexpr bool Built = false;
  explicit TForm14(QWidget* parent = nullptr);
  // Exchanges the main window's source and result, with a history step for
  // each; the main window's swap command and the script runner use it.
  static void swapimages();
};

extern TForm14* Form14;
