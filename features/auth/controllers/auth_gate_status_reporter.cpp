/*
 * Keeps a single process-wide listener slot: setting replaces the earlier listener, and reporting
 * calls it before returning.
 */
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/features_namespace.h"

namespace features::auth {

namespace {

AuthGateStatusReporter::Listener &listener()
{
    static AuthGateStatusReporter::Listener value;
    return value;
}

} // namespace

void AuthGateStatusReporter::setListener(Listener value)
{
    listener() = std::move(value);
}

void AuthGateStatusReporter::clearListener()
{
    listener() = {};
}

void AuthGateStatusReporter::report(const QString &key)
{
    // Calling a copy keeps the callable alive even if it replaces or clears the listener while it
    // runs.
    if (const Listener current = listener())
        current(key);
}

} // namespace features::auth
