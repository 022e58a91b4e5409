// The parameters window's corner icons: collapsing to a thumbnail beside
// the main window and back, the script window docked at its side, the
// style arrow and the link to the web site.
#include <QAction>
#include <QLabel>
#include <QMenuBar>

#include "automation/U_script.h"
#include "imageio/qt_image.h"
#include "imaging/core/primitives.h"
#include "mainwindow/U_Main.h"
#include "parameters/U_controls.h"
#include "parameters/effect_list_widget.h"
#include "platform/pump.h"
#include "platform/web_addresses.h"

// --- Collapse and restore ----------------------------------------------------------------------

void TForm4::PlayFrames(const std::vector<TCollapseFrame>& frames) {
  // Each frame places and sizes the square window, stretches Panel1 and Image8 over it, sets
  // opacity on a 0..255 scale (128 gives about 0.5), then repaints and processes events so that
  // frame shows before the next.
  for (const TCollapseFrame& f : frames) {
    setGeometry(f.Left, f.Top, f.Side, f.Side);
    Panel1->setGeometry(rect());
    Image8->setGeometry(Panel1->rect());
    setWindowOpacity(f.Opacity / 255.0);
    Panel1->repaint();
    Pump::PumpEvents();
  }
}

void TForm4::Image7Click() {
  if (!Form1) return;
  // The bounds and a picture of the full window are taken before anything changes;
  // RestoreFromThumbnail returns to both.
  SavedBounds = geometry();
  Snapshot = grab().toImage();
  Collapsed = true;
  Panel1->setGeometry(rect());
  // "animating" makes showEvent skip FormShow while the window is shown again during the
  // animation.
  Panel1->setProperty("animating", true);
  Image8->setGeometry(Panel1->rect());
  const Bitmap24 whole = BitmapFromImage(Snapshot);
  // The thumbnail is scaled now but shown only after the animation, which plays with the full
  // snapshot.
  Bitmap24 thumb(ThumbnailSide, ThumbnailSide);
  StretchBilinear(whole, thumb);
  Image8->setPixmap(QPixmap::fromImage(Snapshot));
  const QPoint at = pos();
  setWindowFlag(Qt::FramelessWindowHint, true);
  MainMenu1->hide();
  Panel1->show();
  Panel1->raise();
  // Changing the window flag hides a shown widget in Qt, so it is shown again here.
  show();
  PlayFrames(CollapseFrames(at.x(), at.y(), Form1->x(), Form1->y()));
  setWindowOpacity(ThumbnailOpacity / 255.0);
  Image8->setPixmap(QPixmap::fromImage(ImageFromBitmap(thumb)));
  // The thumbnail's final corner follows the main window's position, not where the last frame
  // ended.
  const TPoint corner = ThumbnailPosition(Form1->x(), Form1->y());
  setGeometry(corner.X, corner.Y, ThumbnailSide, ThumbnailSide);
  Panel1->setGeometry(rect());
  Image8->setGeometry(Panel1->rect());
  Image6->show();
  Image7->hide();
  Panel1->setProperty("animating", false);
}

void TForm4::Image8MouseEnter() {
  // Hovering the thumbnail restores the window only while it is collapsed.
  if (!Collapsed) return;
  RestoreFromThumbnail();
}

void TForm4::RestoreFromThumbnail() {
  if (!Form1) return;
  Panel1->setProperty("animating", true);
  Image8->setPixmap(QPixmap::fromImage(Snapshot));
  Panel1->setGeometry(rect());
  PlayFrames(RestoreFrames(SavedBounds.x(), SavedBounds.y(), Form1->x(), Form1->y()));
  // Painting is held off while the frame, menu, panel and geometry change, so no in-between state
  // is drawn.
  setUpdatesEnabled(false);
  setWindowFlag(Qt::FramelessWindowHint, false);
  MainMenu1->show();
  Panel1->hide();
  const TPoint size = RestoredWindowSize(SavedBounds.width(), SavedBounds.height());
  setGeometry(SavedBounds.x(), SavedBounds.y(), size.X, size.Y);
  setUpdatesEnabled(true);
  show();
  setWindowOpacity(1.0);
  Collapsed = false;
  Panel1->setProperty("animating", false);
}

void TForm4::Image10Click() {
  Image11->show();
  Image10->hide();
  if (Form1)
    if (QAction* a = Form1->Action("Dessin1")) a->trigger();
  if (Form14) {
    Form14->setAttribute(Qt::WA_ShowWithoutActivating, true);
    Form14->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Form14->show();
  }
}

void TForm4::ShowStyleArrow(int skin) {
  Image5->setVisible(skin == 1);
  Image3->setVisible(skin == 2);
  Image9->setVisible(skin == 3);
  // All three arrows take Image5's geometry, so whichever is visible sits in the same place.
  for (TOptionLabel* arrow : {Image5, Image3, Image9}) arrow->setGeometry(Image5->geometry());
  ListBox1->update();
}

void TForm4::Label3Click() {
  // Without a site nothing happens; with one, the window closes even when OpenHomePage is unset.
  if (!WebAddresses::HasSite()) return;
  if (OpenHomePage) OpenHomePage();
  close();
}
