#include "cloud/documents/local_document_backend.h"

#include "cloud/documents/access_rules.h"
#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_applier.h"
#include "cloud/documents/sign_in_revocation.h"
#include "cloud/documents/value_codec.h"
#include "cloud/functions/trigger_registry.h"
#include "cloud/storage_factory.h"

namespace cloud {

namespace {

// Every field counts, the fields of nested maps included.
qint64 fieldCount(const MapValue &fields)
{
    qint64 count = 0;
    for (const auto &entry : fields) {
        ++count;
        if (entry.second.isMap())
            count += fieldCount(entry.second.toMap());
    }
    return count;
}

[[noreturn]] void tooLarge(const QString &message)
{
    throw BackEndException(documents::kPlugin, codes::kInvalidArgument, message);
}

// What any document must stay within, whoever writes it.
void checkDocumentLimits(DocumentEngine::CommitView &view)
{
    for (const DocumentEngine::PendingWrite &write : view.writes()) {
        if (!write.after)
            continue;
        if (fieldCount(write.after->fields) > documents::kMaxFieldsPerDocument)
            tooLarge(QStringLiteral("The document %1 has more than %2 fields.").arg(write.path.toString()).arg(documents::kMaxFieldsPerDocument));
        const qint64 size = write.path.toString().toUtf8().size() + ValueCodec::encodeFields(write.after->fields).size();
        if (size > documents::kMaxDocumentBytes)
            tooLarge(QStringLiteral("The document %1 is larger than %2 bytes.").arg(write.path.toString()).arg(documents::kMaxDocumentBytes));
    }
}

} // namespace

LocalDocumentBackend::LocalDocumentBackend(std::unique_ptr<DocumentEngine> engine, std::shared_ptr<IdentitySource> identity,
                                 std::shared_ptr<TriggerRegistry> triggers, std::shared_ptr<const AccessRuleSet> rules)
    : engine_(std::move(engine))
    , identity_(std::move(identity))
    , rules_{std::move(rules)}
    , hub_(std::make_unique<ListenerHub>(*this))
    , triggers_(std::move(triggers))
{
}

std::shared_ptr<LocalDocumentBackend> LocalDocumentBackend::privileged()
{
    if (privileged_)
        return privileged_;
    if (!enforcesRules())
        return shared_from_this();
    // The same file as this client's, whose pages were read when it was opened.
    StoreFile::Options options;
    options.pagesCheckedByOpener = true;
    privileged_ = std::make_shared<LocalDocumentBackend>(StorageFactory::documentEngine(engine_->engineName(), engine_->location(), options),
                                                    nullptr, triggers_);
    privileged_->committer_ = committer_;
    return privileged_;
}

void LocalDocumentBackend::setCommitter(Committer committer)
{
    committer_ = std::move(committer);
    if (privileged_ && privileged_.get() != this)
        privileged_->committer_ = committer_;
}

LocalDocumentBackend::~LocalDocumentBackend()
{
    // Listeners go before the engine they read from.
    hub_.reset();
}

std::optional<CallerIdentity> LocalDocumentBackend::caller() const
{
    return identity_ ? identity_->currentCaller() : std::nullopt;
}

void LocalDocumentBackend::checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc)
{
    if (identity_)
        AccessRules::checkGet(caller(), reader, path, doc, rules_);
}

ListRestriction LocalDocumentBackend::checkList(DocumentEngine::Reader &reader, const QueryDefinition &query)
{
    return identity_ ? AccessRules::checkList(caller(), reader, query, rules_) : ListRestriction();
}

void LocalDocumentBackend::checkGet(DocumentEngine::Reader &reader, const ResourcePath &path, const std::optional<StoredDocument> &doc,
                                    const std::optional<CallerIdentity> &caller)
{
    if (identity_)
        AccessRules::checkGet(caller, reader, path, doc, rules_);
}

ListRestriction LocalDocumentBackend::checkList(DocumentEngine::Reader &reader, const QueryDefinition &query,
                                                const std::optional<CallerIdentity> &caller)
{
    return identity_ ? AccessRules::checkList(caller, reader, query, rules_) : ListRestriction();
}

std::optional<StoredDocument> LocalDocumentBackend::getDocumentNow(const ResourcePath &path)
{
    std::optional<StoredDocument> result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        result = reader.get(path);
        checkGet(reader, path, result);
    });
    return result;
}

std::vector<StoredDocument> LocalDocumentBackend::runQueryNow(const QueryDefinition &query)
{
    const QueryMatcher matcher(query);
    std::vector<StoredDocument> result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        const ListRestriction restriction = checkList(reader, query);
        result = reader.query(matcher, restriction);
    });
    return result;
}

std::optional<std::pair<StoredDocument, QByteArray>> LocalDocumentBackend::getStoredNow(const ResourcePath &path)
{
    std::optional<std::pair<StoredDocument, QByteArray>> result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        result = reader.getStored(path);
        std::optional<StoredDocument> doc;
        if (result)
            doc = std::move(result->first);
        // Judged on the whole document, as getDocumentNow does.
        checkGet(reader, path, doc);
        if (result)
            result->first = std::move(*doc);
    });
    return result;
}

DocumentEngine::Reader::StoredPage LocalDocumentBackend::runQueryStoredNow(const QueryDefinition &query)
{
    const QueryMatcher matcher(query);
    DocumentEngine::Reader::StoredPage result;
    engine_->read([&](DocumentEngine::Reader &reader) {
        const ListRestriction restriction = checkList(reader, query);
        result = reader.queryStored(matcher, restriction);
    });
    return result;
}

qint64 LocalDocumentBackend::countQueryNow(const QueryDefinition &query)
{
    const QueryMatcher matcher(query);
    qint64 result = 0;
    engine_->read([&](DocumentEngine::Reader &reader) {
        // Counting is listing: the same rule decides.
        const ListRestriction restriction = checkList(reader, query);
        result = reader.count(matcher, restriction);
    });
    return result;
}

std::vector<ResourcePath> LocalDocumentBackend::descendantsNow(const ResourcePath &document)
{
    if (enforcesRules()) {
        throw BackEndException(documents::kPlugin, codes::kPermissionDenied,
                                QStringLiteral("Only the back end itself lists the documents under %1.").arg(document.toString()));
    }
    std::vector<ResourcePath> result;
    engine_->read([&](DocumentEngine::Reader &reader) { result = reader.descendants(document); });
    return result;
}

bool LocalDocumentBackend::commitNow(const std::vector<Mutation> &mutations, const QString &commitId)
{
    const std::optional<PreparedCommit> prepared = prepareCommit(mutations, commitId);
    if (!prepared)
        return true;
    DocumentEngine::CommitResult result;
    try {
        const DocumentEngine::CommitRequest &request = prepared->request;
        result = engine_->commit(request.mutations, request.caller, request.guard, request.commitId);
    } catch (const BackEndException &e) {
        concealFailure(*prepared, e);
        throw;
    }
    return finishCommit(*prepared, result);
}

std::optional<LocalDocumentBackend::PreparedCommit> LocalDocumentBackend::prepareCommit(const std::vector<Mutation> &mutations,
                                                                                         const QString &commitId)
{
    return prepareCommit(mutations, commitId, caller());
}

std::optional<LocalDocumentBackend::PreparedCommit> LocalDocumentBackend::prepareCommit(const std::vector<Mutation> &mutations,
                                                                                         const QString &commitId,
                                                                                         const std::optional<CallerIdentity> &caller)
{
    if (int(mutations.size()) > documents::kMaxWritesPerCommit) {
        throw BackEndException(documents::kPlugin, codes::kInvalidArgument,
                                QStringLiteral("A commit may hold at most %1 writes.").arg(documents::kMaxWritesPerCommit));
    }
    for (const Mutation &mutation : mutations)
        MutationApplier::validate(mutation);
    if (mutations.empty())
        return std::nullopt;
    const std::optional<CallerIdentity> who = identity_ ? caller : std::nullopt;
    const bool checked = enforcesRules();
    const AccessRules::Settings rules = rules_;
    // Filled by the guard of the attempt that commits; read only once the commit stands.
    const auto ended = std::make_shared<QStringList>();
    const std::shared_ptr<TriggerRegistry> triggers = triggers_;
    const QString writtenBy = who ? who->uid : QString();
    // Runs where the engine applies the commit (another thread on the server): it holds only
    // what it was given here.
    DocumentEngine::CommitGuard guard = [who, checked, rules, ended, triggers, writtenBy](DocumentEngine::CommitView &view) {
        // The store's own bounds first: whatever the rules say, a document beyond them is
        // refused for what it is.
        checkDocumentLimits(view);
        if (checked)
            AccessRules::checkCommit(who, view, rules);
        *ended = signInsEndedBy(view.writes(), who ? who->uid : QString(), rules.rules.get());
        if (!triggers)
            return;
        // The runs this commit starts go into the outbox with its writes. A removal starts only the
        // triggers that asked for removals (a report must forget what was removed), with nothing
        // after it; removing what was not there changes nothing.
        for (const DocumentEngine::PendingWrite &write : view.writes()) {
            const bool deletion = !write.after;
            if (deletion && !write.before)
                continue;
            for (const QString &name : triggers->triggersFor(write.path, deletion)) {
                DocumentEngine::OutboxEntry entry;
                entry.trigger = name;
                entry.path = write.path;
                if (write.before)
                    entry.before = write.before->fields;
                entry.deleted = deletion;
                if (!deletion)
                    entry.after = write.after->fields;
                entry.createdBy = deletion ? write.before->createdBy : write.after->createdBy;
                entry.writtenBy = writtenBy;
                view.enqueue(std::move(entry));
            }
        }
    };
    return PreparedCommit{DocumentEngine::CommitRequest{mutations, writtenBy, std::move(guard), commitId}, who, ended};
}

void LocalDocumentBackend::concealFailure(const PreparedCommit &commit, const BackEndException &failure)
{
    // A write can fail before the rules saw it (an update of a missing document, a
    // transaction's stale read). That answer must not tell a forbidden document's existence
    // apart from a refusal: the caller hears "not-found" only where it may look.
    if (!enforcesRules() || failure.code() == QLatin1String(codes::kPermissionDenied))
        return;
    // The store failing (away, or too slow) tells nothing about any document, and is what the
    // caller must hear: a refusal in its place would read as lost rights, which no client retries.
    if (failure.code() == QLatin1String(codes::kUnavailable) || failure.code() == QLatin1String(codes::kDeadlineExceeded))
        return;
    // A stale read names only what the transaction read, never what it was about to write:
    // judging its writes too would turn every lost race of a commit that creates a document
    // its author may not read back (an approval's financial record) into a refusal, which
    // no client retries.
    const bool staleRead = failure.code() == QLatin1String(codes::kAborted);
    bool mayLearn = true;
    engine_->read([&](DocumentEngine::Reader &reader) {
        for (const Mutation &mutation : commit.request.mutations) {
            if (staleRead && mutation.kind != Mutation::Kind::Verify)
                continue;
            mayLearn = mayLearn && AccessRules::mayLearnAbout(commit.caller, reader, mutation.path, rules_);
        }
    });
    if (!mayLearn)
        throw BackEndException(documents::kPlugin, codes::kPermissionDenied, QStringLiteral("Missing or insufficient permissions."));
}

bool LocalDocumentBackend::finishCommit(const PreparedCommit &commit, const DocumentEngine::CommitResult &result)
{
    if (!result.applied)
        return false;
    // After the commit, not inside it: the accounts live behind their own connection.
    if (auto *revoker = dynamic_cast<SignInRevoker *>(identity_.get())) {
        for (const QString &uid : *commit.endedSignIns)
            revoker->revokeSignInsOf(uid);
    }
    hub_->notifyLocalCommit();
    if (!result.outbox.empty())
        triggers_->dispatch(privileged(), result.outbox);
    return true;
}

QString LocalDocumentBackend::location() const
{
    return engine_->location();
}

QString LocalDocumentBackend::engineName() const
{
    return engine_->engineName();
}

// Coroutines answer at once here; a failure reaches the caller at its co_await as over the wire.
QCoro::Task<std::optional<StoredDocument>> LocalDocumentBackend::getDocument(ResourcePath path)
{
    co_return getDocumentNow(path);
}

QCoro::Task<std::vector<StoredDocument>> LocalDocumentBackend::runQuery(QueryDefinition query)
{
    co_return runQueryNow(query);
}

QCoro::Task<qint64> LocalDocumentBackend::countQuery(QueryDefinition query)
{
    co_return countQueryNow(query);
}

QCoro::Task<std::vector<ResourcePath>> LocalDocumentBackend::descendants(ResourcePath document)
{
    co_return descendantsNow(document);
}

QCoro::Task<> LocalDocumentBackend::commit(std::vector<Mutation> mutations)
{
    if (!committer_) {
        commitNow(mutations);
        co_return;
    }
    const std::optional<PreparedCommit> prepared = prepareCommit(mutations);
    if (!prepared)
        co_return;
    // This handle outlives the wait: the host may drop its last reference meanwhile.
    const std::shared_ptr<LocalDocumentBackend> self = shared_from_this();
    QCoro::Task<DocumentEngine::CommitOutcome> applying = committer_(prepared->request);
    const DocumentEngine::CommitOutcome outcome = co_await applying;
    if (outcome.failure) {
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const BackEndException &e) {
            concealFailure(*prepared, e);
        }
        std::rethrow_exception(outcome.failure);
    }
    finishCommit(*prepared, outcome.result);
}

QCoro::Task<void> LocalDocumentBackend::keepWork(std::vector<qint64> finished, std::vector<qint64> postponed)
{
    if (workKeeper_) {
        // This handle outlives the wait, as for a commit.
        const std::shared_ptr<LocalDocumentBackend> self = shared_from_this();
        QCoro::Task<void> keeping = workKeeper_(std::move(finished), std::move(postponed));
        co_await keeping;
        co_return;
    }
    if (!finished.empty())
        engine_->finishWork(finished);
    for (const qint64 id : postponed)
        engine_->postponeWork(id);
}

int LocalDocumentBackend::watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError)
{
    return hub_->watchDocument(path, std::move(onNext), std::move(onError));
}

int LocalDocumentBackend::watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError)
{
    return hub_->watchQuery(query, std::move(onNext), std::move(onError));
}

void LocalDocumentBackend::removeListener(int id)
{
    hub_->remove(id);
}

} // namespace cloud
