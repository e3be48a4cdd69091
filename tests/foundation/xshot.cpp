// Prints the colours of the given screen points of the X display, as
// "x,y=#rrggbb" lines: the real-window test reads the screen through it.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  std::printf("screen=%dx%d\n", shot.width(), shot.height());
  for (int i = 1; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    std::printf("%d,%d=%s\n", x, y, qPrintable(shot.pixelColor(x, y).name()));
  }
  return 0;
}
