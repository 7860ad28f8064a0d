#pragma once

#include "cloud/firestore/document_engine.h"

#include <QStringList>

#include <vector>

namespace cloud {

// The accounts whose sign-ins a commit ends: an account switched off in its global record
// (global_users/{uid} stored with isActive false), and a user whose seat in a firm was marked
// revoked by an administrator (companies/{c}/users/{uid}/active_session/{doc} stored with the
// revoked marker in both ids). A client that ignores the marker is cut off all the same. Only
// someone else's switch or revocation counts: `writer` (the committing account) never ends its own.
QStringList signInsEndedBy(const std::vector<DocumentEngine::PendingWrite> &writes, const QString &writer);

// What the document store asks of the authentication behind its callers once such a commit
// stands: end every sign-in of `uid` at once, so its refresh tokens stop working and its next
// call is refused. An identity source that is not one ends nothing.
class SignInRevoker {
public:
    virtual ~SignInRevoker() = default;
    virtual void revokeSignInsOf(const QString &uid) = 0;
};

} // namespace cloud
