#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace host {

// Tells the start-up bench when the first frame of a visible window has been painted, and how
// much memory the process had taken at its peak by then. It is installed only when the
// environment asks for it (KORVALINE_STARTUP_PROBE), so an ordinary start does not pay for it.
// The same probe runs in the program and in the bench's bare window, so both are measured alike.
class StartupProbe final : public QObject {
public:
    // Installs the probe on the running application when KORVALINE_STARTUP_PROBE is set. With the
    // value "exit" the process ends right after reporting, which keeps repeated runs short.
    // It writes one line to the standard error output, e.g.
    // "korvaline-startup-probe first-frame monotonic-ns=123 vm-hwm-kb=456".
    // With the value "idle" the process is left alone for 10 s after its first frame, then writes
    // its resident memory and thread count and ends, e.g.
    // "korvaline-startup-probe idle after-ms=10000 vm-rss-kb=456 threads=5".
    // With "idle:<object name>" the 10 s start at the first painted frame of the widget of that
    // object name (or of one inside it) instead, e.g. "idle:appShellPage" for the signed-in
    // shell of a program that starts on its splash.
    static void installIfRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { report, exitAfterFirstFrame, idle };

    StartupProbe(Mode mode, QString awaitedWidget);
    bool isAwaited(const QWidget *widget) const;
    void report();
    void reportIdle();

    Mode mode_;
    // Empty: the first frame of any shown window counts.
    QString awaitedWidget_;
    bool painted_ = false;
};

} // namespace host
