#pragma once

#include "cloud/documents/access_rule_set.h"
#include "cloud/documents/document_engine.h"

#include <QStringList>

#include <vector>

namespace cloud {

// The accounts whose sign-ins a commit ends: an account switched off in its account record (as
// the member model in `rules` reads it), and whatever the features registered in
// `rules` (a seat an administrator revoked, say): a client that ignores the revocation is cut
// off all the same. Only someone else's switch or revocation counts: `writer` (the committing
// account) never ends its own.
QStringList signInsEndedBy(const std::vector<DocumentEngine::PendingWrite> &writes, const QString &writer, const AccessRuleSet *rules);

// What the document store asks of the authentication behind its callers once such a commit
// stands: end every sign-in of `uid` at once, so its refresh tokens stop working and its next
// call is refused. An identity source that is not one ends nothing.
class SignInRevoker {
public:
    virtual ~SignInRevoker() = default;
    virtual void revokeSignInsOf(const QString &uid) = 0;
};

} // namespace cloud
