// TForm2: The batch-conversion window.
#pragma once

#include <QWidget>

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  // The two stop flags: the current picture computation stops; the batch
  // run stops after the current picture.
  bool AbortRendering = false;
  bool StopBatch = false;
};

extern TForm2* Form2;
