#pragma once

#include "cloud/caller_identity.h"
#include "cloud/firestore/access_rules.h"
#include "cloud/firestore/document_engine.h"
#include "cloud/firestore/listener_hub.h"

#include <memory>

namespace cloud {

class TriggerRegistry;

// The shared heart of one opened store: the engine, the caller's identity, the access rules and
// the listeners. Every reference, query, batch and transaction of the public API holds one.
class FirestoreClient : public std::enable_shared_from_this<FirestoreClient> {
public:
    // Without an identity source the handle is the store's own maintenance handle: no rules.
    // With `triggers`, every commit that stands hands its writes of watched documents to them.
    FirestoreClient(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                    QString rootAdministratorEmail = {}, std::shared_ptr<TriggerRegistry> triggers = nullptr);
    ~FirestoreClient();

    DocumentEngine &engine() { return *engine_; }
    ListenerHub &hub() { return *hub_; }
    bool enforcesRules() const { return identity_ != nullptr; }
    // Asked afresh at every call: a sign-out or a deactivation counts from the next call on.
    std::optional<CallerIdentity> caller() const;

    // Rule checks inside an open read; no-ops on the maintenance handle.
    void checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc);
    ListRestriction checkList(DocumentEngine::Reader &reader, const QueryDefinition &query);

    std::optional<StoredDocument> getDocument(const ResourcePath &path);
    std::vector<StoredDocument> runQuery(const QueryDefinition &query);
    // The maintenance handle only: no rule can judge a listing of everything under a path.
    std::vector<ResourcePath> descendants(const ResourcePath &document);
    void commit(const std::vector<Mutation> &mutations);

private:
    // The rule-free handle on the same database that triggers write through: this one when it
    // is rule-free itself, else one opened on first need.
    std::shared_ptr<FirestoreClient> privileged();

    std::unique_ptr<DocumentEngine> engine_;
    std::shared_ptr<IdentitySource> identity_;
    AccessRules::Settings rules_;
    std::unique_ptr<ListenerHub> hub_;
    std::shared_ptr<TriggerRegistry> triggers_;
    std::shared_ptr<FirestoreClient> privileged_;
};

} // namespace cloud
