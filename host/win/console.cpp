/*
 * Gives a Windows GUI program a console for its output and sets up COM for the calling thread;
 * elsewhere these functions do nothing.
 */
#include "host/win/console.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <cstdio>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <windows.h>
#endif

namespace host {

void AttachOrOpenConsole()
{
#if defined(Q_OS_WIN)
    if (!::AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
#endif
}

void AttachParentConsoleOrOpenUnderDebugger()
{
#if defined(Q_OS_WIN)
    // The debugger check runs only after attaching has failed, as when the program starts from the
    // desktop.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachOrOpenConsole();
#endif
}

void InitializeComForThread()
{
#if defined(Q_OS_WIN)
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#endif
}

// COM is initialised per thread, so call this on the thread that called InitializeComForThread.
void UninitializeComForThread()
{
#if defined(Q_OS_WIN)
    ::CoUninitialize();
#endif
}

} // namespace host
