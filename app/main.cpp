// The program body.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumine");
  QMainWindow window;
  window.setWindowTitle("Vellumine");
  auto* label = new QLabel("Vellumine", &window);
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(800, 500);
  window.show();
  return app.exec();
}
