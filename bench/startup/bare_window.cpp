// The start-up bench's anchors: the least a Qt Widgets program does to put a window of the
// program's size on screen, and the same window showing one line of text (which starts the
// font system, as every screen with a word on it must). Each reports its first frame the way
// the program does.
#include "host/startup_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    host::StartupProbe::installIfRequested();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
#if defined(KORVALINE_BARE_WINDOW_WITH_TEXT)
    auto *line = new QLabel(QStringLiteral("Bare window"), &window);
    line->move(24, 24);
#endif
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
