// The floor for the updater's start-up: a Qt Widgets program that shows one empty window, or,
// given a text, the same window with that text in a label (the floor of any window that shows
// text, which first has to load the desktop's fonts).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  QLabel label(&window);
  if (argc > 1) label.setText(QString::fromLocal8Bit(argv[1]));
  window.show();
  return QApplication::exec();
}
