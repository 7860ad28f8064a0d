#pragma once

#include <QObject>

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
    static void installIfRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { report, exitAfterFirstFrame, idle };

    explicit StartupProbe(Mode mode);
    void report();
    void reportIdle();

    Mode mode_;
    bool painted_ = false;
};

} // namespace host
