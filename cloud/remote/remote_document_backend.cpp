#include "cloud/remote/remote_document_backend.h"

#include "cloud/documents/document_constants.h"
#include "cloud/documents/mutation_applier.h"
#include "cloud/remote/wire_codec.h"
#include "cloud/remote/wire_protocol.h"

#include <QUuid>

#include <cmath>

namespace cloud {

namespace {

const QString kPlugin = QString::fromLatin1(documents::kPlugin);

// One-field request bodies, built outside the coroutines: GCC 12 cannot compile a braced
// QJsonObject inside one.
QJsonObject one(const QString &key, const QJsonValue &value)
{
    QJsonObject out;
    out.insert(key, value);
    return out;
}

// A connection without a signed-in account is refused by the server before the rules are asked
// ("unauthenticated"); in this process the rules deny such a caller everything. The document API
// answers the same either way.
BackEndException asStoreFailure(const BackEndException &error)
{
    if (error.code() == QLatin1String(codes::kUnauthenticated))
        return BackEndException(kPlugin, QString::fromLatin1(codes::kPermissionDenied), QStringLiteral("Missing or insufficient permissions."));
    return error;
}

QCoro::Task<QJsonObject> ask(std::shared_ptr<BackendConnection> connection, QString op, QJsonObject body)
{
    std::optional<BackEndException> refused;
    QJsonObject reply;
    try {
        reply = co_await connection->request(kPlugin, op, std::move(body));
    } catch (const BackendConnection::ConnectionLost &) {
        throw;
    } catch (const BackEndException &e) {
        refused = asStoreFailure(e);
    }
    if (refused)
        throw *refused;
    co_return reply;
}

bool sameDocument(const std::optional<StoredDocument> &a, const std::optional<StoredDocument> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->version == b->version && a->updateTime == b->updateTime && a->fields == b->fields);
}

// The result after a change list, applied as ListenerHub orders it.
void applyChanges(std::vector<StoredDocument> &result, const std::vector<ListenerHub::Change> &changes)
{
    for (const ListenerHub::Change &change : changes) {
        // A document is taken from before the end, and put in at most at the end.
        const auto at = [&](int index, bool existing) {
            if (index < 0 || index > int(result.size()) - (existing ? 1 : 0))
                throw BackEndException(kPlugin, QString::fromLatin1(codes::kInternal), QStringLiteral("The server sent a change out of order."));
            return result.begin() + index;
        };
        switch (change.type) {
        case ListenerHub::ChangeType::Removed:
            result.erase(at(change.oldIndex, true));
            break;
        case ListenerHub::ChangeType::Added:
            result.insert(at(change.newIndex, false), change.document);
            break;
        case ListenerHub::ChangeType::Modified:
            result.erase(at(change.oldIndex, true));
            result.insert(at(change.newIndex, false), change.document);
            break;
        }
    }
}

} // namespace

RemoteDocumentBackend::RemoteDocumentBackend(std::shared_ptr<BackendConnection> connection)
    : connection_(std::move(connection))
{
    readyConnection_ = QObject::connect(connection_.get(), &BackendConnection::ready, connection_.get(), [this] {
        std::vector<int> ids;
        for (const auto &[id, listener] : listeners_)
            ids.push_back(id);
        for (const int id : ids)
            listen(id);
    });
}

RemoteDocumentBackend::~RemoteDocumentBackend()
{
    QObject::disconnect(readyConnection_);
    for (const auto &[id, listener] : listeners_)
        connection_->removePushHandler(id);
}

QString RemoteDocumentBackend::location() const
{
    return connection_->url().toString(QUrl::RemoveUserInfo);
}

QCoro::Task<std::optional<StoredDocument>> RemoteDocumentBackend::getDocument(ResourcePath path)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    auto asking = ask(connection, QString::fromLatin1(wire::kOpDocGet), one(QStringLiteral("path"), path.toString()));
    const QJsonObject reply = co_await asking;
    co_return WireCodec::decodeOptionalDocument(reply.value(QStringLiteral("doc")));
}

QCoro::Task<std::vector<StoredDocument>> RemoteDocumentBackend::runQuery(QueryDefinition query)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    auto asking = ask(connection, QString::fromLatin1(wire::kOpQueryRun), one(QStringLiteral("query"), WireCodec::encodeQuery(query)));
    const QJsonObject reply = co_await asking;
    co_return WireCodec::decodeDocuments(reply.value(QStringLiteral("docs")));
}

QCoro::Task<qint64> RemoteDocumentBackend::countQuery(QueryDefinition query)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    auto asking = ask(connection, QString::fromLatin1(wire::kOpQueryCount), one(QStringLiteral("query"), WireCodec::encodeQuery(query)));
    const QJsonObject reply = co_await asking;
    const QJsonValue count = reply.value(QStringLiteral("count"));
    if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() != std::trunc(count.toDouble()))
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kInternal), QStringLiteral("The server answered no count."));
    co_return qint64(count.toDouble());
}

QCoro::Task<std::vector<ResourcePath>> RemoteDocumentBackend::descendants(ResourcePath document)
{
    // Only the back end's own maintenance handle lists these, and it lives in the server.
    throw BackEndException(kPlugin, QString::fromLatin1(codes::kPermissionDenied),
                            QStringLiteral("Only the back end itself lists the documents under %1.").arg(document.toString()));
    co_return {};
}

QCoro::Task<> RemoteDocumentBackend::commit(std::vector<Mutation> mutations)
{
    // The same refusals as in this process, before anything travels.
    if (int(mutations.size()) > documents::kMaxWritesPerCommit) {
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kInvalidArgument),
                                QStringLiteral("A commit may hold at most %1 writes.").arg(documents::kMaxWritesPerCommit));
    }
    for (const Mutation &mutation : mutations)
        MutationApplier::validate(mutation);
    if (mutations.empty())
        co_return;
    const std::shared_ptr<BackendConnection> connection = connection_;
    const QString commitId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject request = one(QStringLiteral("commitId"), commitId);
    request.insert(QStringLiteral("mutations"), WireCodec::encodeMutations(mutations));
    bool cutOff = false;
    try {
        auto committing = ask(connection, QString::fromLatin1(wire::kOpCommit), request);
        co_await committing;
    } catch (const BackendConnection::ConnectionLost &) {
        cutOff = true;
    }
    if (cutOff)
        co_await confirmCommit(commitId);
}

QCoro::Task<> RemoteDocumentBackend::confirmCommit(QString commitId)
{
    const std::shared_ptr<BackendConnection> connection = connection_;
    // Asked on every new connection until the server says: it answers from the store, so a
    // restart in between changes nothing, and an id it never got is settled as not saved there
    // and then, so the commit cannot land afterwards.
    QCoro::Task<std::optional<QJsonObject>> asking =
        connection->askUntilAnswered(kPlugin, QString::fromLatin1(wire::kOpCommitStatus), one(QStringLiteral("commitId"), commitId));
    const std::optional<QJsonObject> status = co_await asking;
    if (!status) {
        // Only a server that stayed away: the change is not sent again blindly.
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The connection to the server %1 was lost before it confirmed the changes; they %2.")
                                    .arg(location(), QLatin1String(kOutcomeUnknownWords)));
    }
    if (!status->value(QStringLiteral("committed")).toBool())
        throw BackEndException(kPlugin, QString::fromLatin1(codes::kUnavailable),
                                QStringLiteral("The connection to the server %1 was lost; the changes were not saved.").arg(location()));
}

int RemoteDocumentBackend::add(Listener listener)
{
    const int id = connection_->newListenId();
    listeners_.emplace(id, std::move(listener));
    connection_->setPushHandler(id, [this, id](const QJsonObject &push) { onPush(id, push); });
    if (connection_->isReady())
        listen(id);
    else
        connection_->open(); // the listener registers once the connection is ready
    return id;
}

int RemoteDocumentBackend::watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError)
{
    Listener listener;
    listener.path = path;
    listener.onDocument = std::move(onNext);
    listener.onError = std::move(onError);
    return add(std::move(listener));
}

int RemoteDocumentBackend::watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError)
{
    Listener listener;
    listener.isQuery = true;
    listener.query = query;
    listener.matcher = std::make_shared<QueryMatcher>(query);
    listener.onQuery = std::move(onNext);
    listener.onError = std::move(onError);
    return add(std::move(listener));
}

void RemoteDocumentBackend::listen(int id)
{
    const Listener &listener = listeners_.at(id);
    QJsonObject request{{QLatin1String(wire::kListen), id}};
    if (listener.isQuery)
        request.insert(QStringLiteral("query"), WireCodec::encodeQuery(listener.query));
    else
        request.insert(QStringLiteral("path"), listener.path.toString());
    if (listener.seq)
        request.insert(QStringLiteral("resume"), QString::number(*listener.seq));
    sendListen(weak_from_this(), connection_, id, request);
}

QCoro::Task<void> RemoteDocumentBackend::sendListen(std::weak_ptr<RemoteDocumentBackend> weak,
                                                     std::shared_ptr<BackendConnection> connection, int id, QJsonObject request)
{
    const QString op = QString::fromLatin1(request.contains(QStringLiteral("query")) ? wire::kOpListenQuery : wire::kOpListenDoc);
    std::optional<BackEndException> refused;
    try {
        co_await connection->request(kPlugin, op, request);
    } catch (const BackendConnection::ConnectionLost &) {
        co_return; // the next connection registers it again
    } catch (const BackEndException &e) {
        if (e.code() != QLatin1String(codes::kUnavailable))
            refused = asStoreFailure(e);
    }
    if (const auto self = weak.lock(); self && refused)
        self->fail(id, *refused);
}

void RemoteDocumentBackend::onPush(int id, const QJsonObject &push)
{
    const auto found = listeners_.find(id);
    if (found == listeners_.end())
        return;
    Listener &listener = found->second;
    if (push.contains(QLatin1String(wire::kError))) {
        fail(id, asStoreFailure(WireCodec::decodeError(kPlugin, push.value(QLatin1String(wire::kError)))));
        return;
    }
    try {
        if (push.contains(QStringLiteral("seq")))
            listener.seq = push.value(QStringLiteral("seq")).toVariant().toLongLong();
        if (!listener.isQuery) {
            std::optional<StoredDocument> doc = WireCodec::decodeOptionalDocument(push.value(QStringLiteral("doc")));
            if (listener.delivered && sameDocument(doc, listener.lastDocument))
                return; // a resumed listener whose document did not change meanwhile
            listener.delivered = true;
            listener.lastDocument = doc;
            const DocumentCallback onNext = listener.onDocument;
            onNext(doc);
            return;
        }
        std::vector<ListenerHub::Change> changes;
        if (push.contains(QStringLiteral("snapshot"))) {
            std::vector<StoredDocument> result = WireCodec::decodeDocuments(push.value(QStringLiteral("snapshot")));
            changes = ListenerHub::diff(*listener.matcher, listener.delivered ? listener.lastResult : std::vector<StoredDocument>{}, result);
            if (listener.delivered && changes.empty())
                return;
            listener.lastResult = std::move(result);
        } else {
            // In place: a change costs what it names, not a copy of the whole held result. A
            // change list that does not fit ends the listener, so a half-applied one is never shown.
            changes = WireCodec::decodeChanges(push.value(QStringLiteral("changes")));
            applyChanges(listener.lastResult, changes);
        }
        listener.delivered = true;
        const QueryCallback onNext = listener.onQuery;
        // The callback may end this listener; the held result is not touched after it.
        onNext(listener.lastResult, changes);
    } catch (const BackEndException &e) {
        fail(id, e);
    }
}

void RemoteDocumentBackend::fail(int id, const BackEndException &error)
{
    const auto found = listeners_.find(id);
    if (found == listeners_.end())
        return;
    const ErrorCallback onError = found->second.onError;
    removeListener(id);
    if (onError)
        onError(error);
}

void RemoteDocumentBackend::removeListener(int id)
{
    if (listeners_.erase(id) == 0)
        return;
    connection_->removePushHandler(id);
    if (connection_->isReady()) {
        // Fire and forget: a listener the server no longer knows is nothing to report.
        [](std::shared_ptr<BackendConnection> connection, int listen) -> QCoro::Task<void> {
            try {
                co_await connection->request(kPlugin, QString::fromLatin1(wire::kOpUnlisten), one(QLatin1String(wire::kListen), listen));
            } catch (const BackEndException &) {
            }
        }(connection_, id);
    }
}

} // namespace cloud
