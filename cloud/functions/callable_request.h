#pragma once

#include "cloud/accounts/auth_operator.h"
#include "cloud/caller_identity.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/value.h"
#include "cloud/functions/secret_box.h"

#include <memory>

namespace cloud {

// One call of a callable as its handler sees it: who called (always a signed-in account; the
// back end refuses anonymous calls before a handler runs), what it passed, and the back end's
// own means. `store` bypasses the access rules, so a handler first checks the caller's firm and
// rights, most simply by reading through `callerStore`, which applies the access rules to the
// caller exactly as a client's own request would. Binary data (a PDF) travels as a bytes value
// inside `data`.
struct CallableRequest {
    CallerIdentity caller;
    MapValue data;
    DocumentStore store;
    DocumentStore callerStore;
    // Seals and opens the secrets that the back end keeps in documents (an SMTP password).
    std::shared_ptr<SecretBox> secrets;
    // The accounts as their operator holds them (removing an account ends its sign-ins). Like
    // `store`, it trusts the handler to have checked the caller first.
    std::shared_ptr<AuthOperator> accounts;
};

} // namespace cloud
