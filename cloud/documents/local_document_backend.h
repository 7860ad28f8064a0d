#pragma once

#include "cloud/caller_identity.h"
#include "cloud/documents/access_rules.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_backend.h"
#include "cloud/documents/listener_hub.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace cloud {

class TriggerRegistry;

// The store in this process: the engine, the caller's identity, the access rules and the
// listeners. The embedded back end of the application, and on the server one per connection
// (over the one engine the server shares), judging every call as that connection's caller.
class KORVALINE_CLOUD_EXPORT LocalDocumentBackend : public DocumentBackend, public std::enable_shared_from_this<LocalDocumentBackend> {
public:
    // Without an identity source the handle is the store's own maintenance handle: no rules.
    // With `triggers`, every commit that stands hands its writes of watched documents to them.
    // With an identity source the handle judges every call by `rules`; without any, it refuses
    // every call.
    LocalDocumentBackend(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                    std::shared_ptr<TriggerRegistry> triggers = nullptr, std::shared_ptr<const AccessRuleSet> rules = nullptr);
    ~LocalDocumentBackend() override;

    DocumentEngine &engine() { return *engine_; }
    ListenerHub &hub() { return *hub_; }
    bool enforcesRules() const { return identity_ != nullptr; }
    // The member model the rules ask about; null without rules.
    const MemberModel *memberModel() const { return rules_.rules ? rules_.rules->memberModel() : nullptr; }
    // Asked afresh at every call: a sign-out or a deactivation counts from the next call on.
    std::optional<CallerIdentity> caller() const;

    // Rule checks inside an open read; no-ops on the maintenance handle.
    void checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc);
    ListRestriction checkList(DocumentEngine::Reader &reader, const QueryDefinition &query);
    // The same as `caller`, asked just before by whoever checks many things at once.
    void checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc,
                  const std::optional<CallerIdentity> &caller);
    ListRestriction checkList(DocumentEngine::Reader &reader, const QueryDefinition &query, const std::optional<CallerIdentity> &caller);

    // The same calls, answered before they return.
    std::optional<StoredDocument> getDocumentNow(const ResourcePath &path);
    std::vector<StoredDocument> runQueryNow(const QueryDefinition &query);
    // The same, each document beside the codec bytes its fields are stored as, for a reply that
    // carries them as they are. The query's documents may hold only the fields it looks at.
    std::optional<std::pair<StoredDocument, QByteArray>> getStoredNow(const ResourcePath &path);
    DocumentEngine::Reader::StoredPage runQueryStoredNow(const QueryDefinition &query);
    qint64 countQueryNow(const QueryDefinition &query);
    // The maintenance handle only: no rule can judge a listing of everything under a path.
    std::vector<ResourcePath> descendantsNow(const ResourcePath &document);
    // With a `commitId` (a remote client's name for the commit) the store records it with the
    // writes: false when that id had committed before and nothing was applied again.
    bool commitNow(const std::vector<Mutation> &mutations, const QString &commitId = {});

    // The same commit in three steps, for a host that applies it elsewhere (the server's writer,
    // in a group with other clients' commits): `prepareCommit` checks the mutations and judges
    // the commit as this handle's caller as it is now (none: there is nothing to write);
    // `finishCommit` does what follows a commit that stood, on this handle's thread; and
    // `concealFailure` turns a failure that would tell a forbidden document's existence into a
    // refusal (it returns when the failure may be told as it is).
    struct PreparedCommit {
        DocumentEngine::CommitRequest request;
        std::optional<CallerIdentity> caller;
        // The accounts whose sign-ins the commit ends, filled by its guard.
        std::shared_ptr<QStringList> endedSignIns;
    };
    std::optional<PreparedCommit> prepareCommit(const std::vector<Mutation> &mutations, const QString &commitId = {});
    // The same, judged as `caller`, which the host has just asked of this handle's identity.
    std::optional<PreparedCommit> prepareCommit(const std::vector<Mutation> &mutations, const QString &commitId,
                                                const std::optional<CallerIdentity> &caller);
    // False when the commit id had committed before and nothing was applied again.
    bool finishCommit(const PreparedCommit &commit, const DocumentEngine::CommitResult &result);
    void concealFailure(const PreparedCommit &commit, const BackEndException &failure);

    QString location() const override;
    QString engineName() const override;
    QCoro::Task<std::optional<StoredDocument>> getDocument(ResourcePath path) override;
    QCoro::Task<std::vector<StoredDocument>> runQuery(QueryDefinition query) override;
    QCoro::Task<qint64> countQuery(QueryDefinition query) override;
    QCoro::Task<std::vector<ResourcePath>> descendants(ResourcePath document) override;
    QCoro::Task<> commit(std::vector<Mutation> mutations) override;
    int watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError) override;
    int watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError) override;
    void removeListener(int id) override;

    // The rule-free handle on the same database that triggers write through: the one given to
    // runTriggersThrough, else this one when it is rule-free itself, else one opened on first need.
    std::shared_ptr<LocalDocumentBackend> privileged();
    // For a handle that lives for one piece of work only (a callable's call): the trigger runs its
    // commits start go through `store` and outlive it.
    void runTriggersThrough(std::shared_ptr<LocalDocumentBackend> store) { privileged_ = std::move(store); }

    // Where a host applies this handle's commit() calls (and its privileged handle's): the
    // server's writer, in a group with its clients' commits, so a function's or a trigger's
    // commit neither waits for a flush of its own nor holds its thread meanwhile. It resumes the
    // awaiting coroutine on the thread that awaited. Unset, commit() applies here at once.
    using Committer = std::function<QCoro::Task<DocumentEngine::CommitOutcome>(DocumentEngine::CommitRequest)>;
    void setCommitter(Committer committer);

    // The outbox's bookkeeping of the trigger runs this handle's store holds: the entries of runs
    // that finished leave it, those of runs that failed count one more attempt. Through the work
    // keeper where the host set one, else on the engine at once.
    QCoro::Task<void> keepWork(std::vector<qint64> finished, std::vector<qint64> postponed);
    // Where a host applies that bookkeeping: the server's writer, in its turn, so the thread the
    // runs go on never waits for the store's write lock while the writer holds it. It resumes
    // the awaiting coroutine on the thread that awaited, and throws what the engine threw.
    using WorkKeeper = std::function<QCoro::Task<void>(std::vector<qint64> finished, std::vector<qint64> postponed)>;
    void setWorkKeeper(WorkKeeper keeper) { workKeeper_ = std::move(keeper); }

private:
    std::unique_ptr<DocumentEngine> engine_;
    std::shared_ptr<IdentitySource> identity_;
    AccessRules::Settings rules_;
    std::unique_ptr<ListenerHub> hub_;
    std::shared_ptr<TriggerRegistry> triggers_;
    std::shared_ptr<LocalDocumentBackend> privileged_;
    Committer committer_;
    WorkKeeper workKeeper_;
};

} // namespace cloud
