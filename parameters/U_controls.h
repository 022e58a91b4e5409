// TForm4: The drawing-parameters window.
#pragma once

#include <QWidget>

class TForm4 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);
  // The TEffectId of the preview or brush patch being computed, 0 otherwise.
  int PreviewBusy = 0;
};

extern TForm4* Form4;
