#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_backend.h"
#include "cloud/documents/query_matcher.h"
#include "cloud/remote/backend_connection.h"

#include <map>
#include <memory>

namespace cloud {

// The document store of the firm's server, over the app's connection. The server judges every
// call by the access rules as the connection's signed-in account. Listeners outlive a lost
// connection: on the next one each asks again from the last change it saw and hears exactly
// what changed meanwhile, worked out here against what it last delivered.
class KORVALINE_CLOUD_EXPORT RemoteDocumentBackend : public DocumentBackend,
                                                      public std::enable_shared_from_this<RemoteDocumentBackend> {
public:
    explicit RemoteDocumentBackend(std::shared_ptr<BackendConnection> connection);
    ~RemoteDocumentBackend() override;

    QString location() const override;
    QString engineName() const override { return QString(); }
    QCoro::Task<std::optional<StoredDocument>> getDocument(ResourcePath path) override;
    QCoro::Task<std::vector<StoredDocument>> runQuery(QueryDefinition query) override;
    QCoro::Task<qint64> countQuery(QueryDefinition query) override;
    QCoro::Task<std::vector<ResourcePath>> descendants(ResourcePath document) override;
    // A commit cut off by a lost connection asks every next connection whether it landed until
    // the server says: it then returns (it did) or fails "unavailable" saying the changes were not
    // saved (nothing was written, nor will be). Only a server away for wire::kOutcomeWaitMs leaves
    // it failing "unavailable" with "may not have been saved".
    QCoro::Task<> commit(std::vector<Mutation> mutations) override;
    int watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError) override;
    int watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError) override;
    void removeListener(int id) override;

private:
    struct Listener {
        bool isQuery = false;
        ResourcePath path;
        QueryDefinition query;
        std::shared_ptr<QueryMatcher> matcher;
        DocumentCallback onDocument;
        QueryCallback onQuery;
        ErrorCallback onError;
        bool delivered = false;
        std::optional<qint64> seq;
        std::optional<StoredDocument> lastDocument;
        std::vector<StoredDocument> lastResult;
    };

    int add(Listener listener);
    void listen(int id);
    static QCoro::Task<void> sendListen(std::weak_ptr<RemoteDocumentBackend> weak, std::shared_ptr<BackendConnection> connection, int id,
                                        QJsonObject request);
    void onPush(int id, const QJsonObject &push);
    void fail(int id, const BackEndException &error);
    QCoro::Task<> confirmCommit(QString commitId);

    std::shared_ptr<BackendConnection> connection_;
    std::map<int, Listener> listeners_;
    QMetaObject::Connection readyConnection_;
};

} // namespace cloud
