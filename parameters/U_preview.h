// TForm16: the effect thumbnail pop-up beside the open effect list. The
// list places it and names the picture of the item under the pointer.
#pragma once

#include <QWidget>

class TForm16 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm16(QWidget* parent = nullptr);
  // The pop-up is enabled (kept in the settings file).
  bool ShowPreview = false;
  int ImageIndex() const { return imageIndex_; }
  // Picture k of the samples belongs to the k-th effect item of the list.
  void SetImageIndex(int index);
  // Left edge at left, vertically centred on centreY.
  void PlaceBeside(int left, int centreY);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int imageIndex_ = -1;
};

extern TForm16* Form16;
