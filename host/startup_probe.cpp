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

// How long an idle program is left alone after its first frame before its idle figures are read.
constexpr int kIdleMs = 10000;

// A number field of /proc/self/status ("VmHWM:", "VmRSS:", "Threads:"); -1 where the system does
// not report it.
qint64 statusField(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(name)) {
            const QByteArray value = line.mid(name.size()).trimmed();
            const qsizetype space = value.indexOf(' ');
            bool ok = false;
            const qint64 number = (space < 0 ? value : value.left(space)).toLongLong(&ok);
            return ok ? number : -1;
        }
    }
    return -1;
}

// VmHWM: the resident set's high-water mark.
qint64 peakResidentKilobytes()
{
    return statusField("VmHWM:");
}

qint64 nowNanoseconds()
{
    // steady_clock is the system's monotonic clock, the one the bench reads before it launches.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

StartupProbe::StartupProbe(Mode mode, QString awaitedWidget)
    : mode_(mode)
    , awaitedWidget_(std::move(awaitedWidget))
{
}

bool StartupProbe::isAwaited(const QWidget *widget) const
{
    if (awaitedWidget_.isEmpty())
        return true;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (at->objectName() == awaitedWidget_)
            return true;
    }
    return false;
}

void StartupProbe::installIfRequested()
{
    if (!qEnvironmentVariableIsSet(kVariable) || !QCoreApplication::instance())
        return;
    const QString value = qEnvironmentVariable(kVariable);
    const QLatin1String idleAfter("idle:");
    const Mode mode = value == QLatin1String("exit")                           ? Mode::exitAfterFirstFrame
                      : value == QLatin1String("idle") || value.startsWith(idleAfter) ? Mode::idle
                                                                              : Mode::report;
    auto *probe = new StartupProbe(mode, value.startsWith(idleAfter) ? value.mid(idleAfter.size()) : QString());
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

bool StartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    // A widget painted while its window is hidden (drawn into an image) is not a frame anybody
    // sees; the first paint of a shown window is.
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isVisible() && widget->window()->isVisible() && isAwaited(widget)) {
            painted_ = true;
            // Reported once the event in hand has finished, so the whole frame is painted.
            QTimer::singleShot(0, this, [this] { report(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::report()
{
    writeLine(QByteArrayLiteral("korvaline-startup-probe first-frame monotonic-ns=") + QByteArray::number(nowNanoseconds())
              + QByteArrayLiteral(" vm-hwm-kb=") + QByteArray::number(peakResidentKilobytes()) + '\n');
    QCoreApplication::instance()->removeEventFilter(this);
    if (mode_ == Mode::exitAfterFirstFrame)
        std::_Exit(0);
    if (mode_ == Mode::idle)
        QTimer::singleShot(kIdleMs, this, [this] { reportIdle(); });
}

void StartupProbe::reportIdle()
{
    writeLine(QByteArrayLiteral("korvaline-startup-probe idle after-ms=") + QByteArray::number(kIdleMs)
              + QByteArrayLiteral(" vm-rss-kb=") + QByteArray::number(statusField("VmRSS:"))
              + QByteArrayLiteral(" threads=") + QByteArray::number(statusField("Threads:")) + '\n');
    std::_Exit(0);
}

} // namespace host
