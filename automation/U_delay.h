// TForm15: The invisible pause window the script runner waits on. Its
// modal loop lets the program fall idle, so the dispatch tick can render,
// while input to the program's windows is held back; Esc goes to the main
// window, which asks whether to stop a render.
#pragma once

#include <QWidget>

class TTimer;

class TForm15 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm15(QWidget* parent = nullptr);
  TTimer* Timer1 = nullptr;  // ends the pause; 0 at creation
  int ModalResult = 0;
  // Shows the window modally until its timer's tick; returns 127.
  int ShowModal();
  void Timer1Timer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm15* Form15;
