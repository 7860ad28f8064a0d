#pragma once

#include "cloud/back_end_exception.h"
#include "features/features_namespace.h"

#include <exception>

namespace features::orders {

// The back end said no to this caller: an answer about the caller's rights, which no copy on
// this device may overrule.
inline bool isBackEndRefusal(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code() == QLatin1String(cloud::codes::kPermissionDenied) || e.code() == QLatin1String(cloud::codes::kUnauthenticated);
    } catch (...) {
        return false;
    }
}

} // namespace features::orders
