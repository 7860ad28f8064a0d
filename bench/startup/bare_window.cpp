// The start-up bench's anchor: the least a Qt Widgets program does to put a window of the
// program's size on screen. It reports its first frame the way the program does.
#include "host/startup_probe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    host::StartupProbe::installIfRequested();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
