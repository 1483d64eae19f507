// The updater's entry point. It takes no command line: everything it needs was fixed when it
// was built.
#include <QApplication>
#include <QIcon>

#include "updater/build_settings.h"
#include "updater/updater_program.h"

int main(int argc, char* argv[]) {
  int qt_argc = argc > 0 ? 1 : 0;
  QApplication app(qt_argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Software Update"));
  QGuiApplication::setDesktopFileName(QStringLiteral("updater"));
  // Closing the window ends the program through the window itself, after a running check.
  QApplication::setQuitOnLastWindowClosed(false);
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 72, 96, 128})
    icon.addFile(QStringLiteral(":/updater/icons/%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);

  updater::RunUpdater(updater::BuiltInSettings());
  return 0;
}
