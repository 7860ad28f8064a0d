#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_hub.h"
#include "cloud/documents/mutation.h"
#include "cloud/documents/query_definition.h"
#include "cloud/documents/stored_document.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

// What the document API needs from wherever the documents live: the store in this process
// (LocalDocumentBackend) or the firm's server over the network (RemoteDocumentBackend). References,
// queries, batches and transactions hold one and behave the same over either.
//
// The calls may complete at once (in this process) or later (over the wire); they fail with
// BackEndException as the store itself would, and with "unavailable" when the server is out
// of reach. A failed commit wrote nothing.
class KORVALINE_CLOUD_EXPORT DocumentBackend {
public:
    using DocumentCallback = ListenerHub::DocumentCallback;
    using QueryCallback = ListenerHub::QueryCallback;
    using ErrorCallback = ListenerHub::ErrorCallback;

    virtual ~DocumentBackend();

    // Where the data lives, for messages: the database file, or the server's address.
    virtual QString location() const = 0;
    // The storage engine behind it (StorageFactory's name); empty for the firm's server, whose
    // engine is the server's own affair.
    virtual QString engineName() const = 0;

    virtual QCoro::Task<std::optional<StoredDocument>> getDocument(ResourcePath path) = 0;
    virtual QCoro::Task<std::vector<StoredDocument>> runQuery(QueryDefinition query) = 0;
    // How many documents the query gives without its limit, judged as runQuery is.
    virtual QCoro::Task<qint64> countQuery(QueryDefinition query) = 0;
    // The maintenance handle only; any other fails with "permission-denied".
    virtual QCoro::Task<std::vector<ResourcePath>> descendants(ResourcePath document) = 0;
    // All or nothing. A transaction's reads travel as Verify mutations ahead of its writes.
    virtual QCoro::Task<> commit(std::vector<Mutation> mutations) = 0;

    // Live listeners. The first callback comes on a later turn of the event loop, never inside
    // the call. The returned id ends the listener through removeListener; no callback runs after.
    virtual int watchDocument(const ResourcePath &path, DocumentCallback onNext, ErrorCallback onError) = 0;
    virtual int watchQuery(const QueryDefinition &query, QueryCallback onNext, ErrorCallback onError) = 0;
    virtual void removeListener(int id) = 0;
};

} // namespace cloud
