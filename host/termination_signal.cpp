#include "host/termination_signal.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace host {

#if defined(Q_OS_UNIX)
namespace {

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: the event loop does the work once it reads the byte.
void onSignal(int signalNumber)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
    Q_UNUSED(signalNumber);
}

} // namespace

void RunOnTerminationRequest(std::function<void()> onTerminate)
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, onTerminate = std::move(onTerminate)] {
                         char byte = 0;
                         [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
                         notifier->setEnabled(false);
                         onTerminate();
                     });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second request is not waited on: the default action ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
}

#else

void RunOnTerminationRequest(std::function<void()>)
{
}

#endif

} // namespace host
