#include "host/host_application.h"

#include "engine/event_errors.h"

#include <QDebug>

#include <exception>

namespace host {

namespace {

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

HostApplication::HostApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool HostApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Before the module has installed its handler (or after it is gone) the log is all
        // there is; the process still lives.
        if (!engine::reportEventError(error))
            qCritical().noquote() << QStringLiteral("Uncaught error in an event handler: ") + describe(error);
    }
    return false;
}

} // namespace host
