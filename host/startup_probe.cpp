#include "host/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

constexpr char kVariable[] = "KORVALINE_STARTUP_PROBE";

// VmHWM: the resident set's high-water mark; -1 where the system does not report it.
qint64 peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:")) {
            const QByteArray value = line.mid(6).trimmed();
            const qsizetype space = value.indexOf(' ');
            bool ok = false;
            const qint64 kilobytes = (space < 0 ? value : value.left(space)).toLongLong(&ok);
            return ok ? kilobytes : -1;
        }
    }
    return -1;
}

} // namespace

StartupProbe::StartupProbe(bool exitAfterReport)
    : exitAfterReport_(exitAfterReport)
{
}

void StartupProbe::installIfRequested()
{
    if (!qEnvironmentVariableIsSet(kVariable) || !QCoreApplication::instance())
        return;
    auto *probe = new StartupProbe(qEnvironmentVariable(kVariable) == QLatin1String("exit"));
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

bool StartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    // A widget painted while its window is hidden (drawn into an image) is not a frame anybody
    // sees; the first paint of a shown window is.
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isVisible() && widget->window()->isVisible()) {
            painted_ = true;
            // Reported once the event in hand has finished, so the whole frame is painted.
            QTimer::singleShot(0, this, [this] { report(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::report()
{
    // steady_clock is the system's monotonic clock, the one the bench reads before it launches.
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const QByteArray line = QByteArrayLiteral("korvaline-startup-probe first-frame monotonic-ns=")
                            + QByteArray::number(now) + QByteArrayLiteral(" vm-hwm-kb=")
                            + QByteArray::number(peakResidentKilobytes()) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    QCoreApplication::instance()->removeEventFilter(this);
    if (exitAfterReport_)
        std::_Exit(0);
}

} // namespace host
