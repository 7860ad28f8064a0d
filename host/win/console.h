#pragma once

namespace host {

// Diagnostics of a GUI program reach a console only when it has one: the parent's when started
// from a console, or a new one when started under a debugger. Elsewhere this does nothing.
void AttachParentConsoleOrOpenUnderDebugger();
void AttachOrOpenConsole();

// The main thread is a single-threaded COM apartment for the whole run (Windows only).
void InitializeComForThread();
void UninitializeComForThread();

} // namespace host
