#pragma once

#include "cloud/cloud_export.h"

#include <QString>
#include <optional>

namespace cloud {

// Who is calling the document store: the account signed in to the app's auth session. The store
// never takes the caller from request data.
struct CallerIdentity {
    QString uid;
    QString email;
    bool emailVerified = false;
    // When the account last got a password, in milliseconds since the epoch (0: unknown).
    qint64 passwordChangedAtMs = 0;
};

// Served by the app's authentication; the document store asks it at every call.
class KORVALINE_CLOUD_EXPORT IdentitySource {
public:
    virtual ~IdentitySource();
    virtual std::optional<CallerIdentity> currentCaller() const = 0;
};

} // namespace cloud
