#pragma once

#include "cloud/back_end_exception.h"
#include "features/features_namespace.h"

#include <exception>

namespace features::orders {

// The code of the back end's answer that `error` carries; empty for any other failure.
inline QString backEndCode(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code();
    } catch (...) {
        return {};
    }
}

// The back end said no to this caller: an answer about the caller's rights, which no copy on
// this device may overrule.
inline bool isBackEndRefusal(std::exception_ptr error)
{
    const QString code = backEndCode(std::move(error));
    return code == QLatin1String(cloud::codes::kPermissionDenied) || code == QLatin1String(cloud::codes::kUnauthenticated);
}

// The back end found the stored state refusing what was asked (it moved on, or is gone):
// nothing was written.
inline bool isStateRefusal(std::exception_ptr error)
{
    const QString code = backEndCode(std::move(error));
    return code == QLatin1String(cloud::codes::kFailedPrecondition) || code == QLatin1String(cloud::codes::kNotFound);
}

} // namespace features::orders
