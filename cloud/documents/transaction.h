#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/mutation.h"

#include <QCoroTask>

#include <map>

namespace cloud {

// The reads and writes of one attempt of DocumentStore::runTransaction. All reads come
// before the first write. The writes commit only if no document read has changed meanwhile;
// otherwise the attempt fails with "aborted" and the transaction runs again.
class KORVALINE_CLOUD_EXPORT Transaction {
public:
    explicit Transaction(std::shared_ptr<DocumentBackend> client);

    QCoro::Task<DocumentSnapshot> get(const DocumentReference &document);
    Transaction &set(const DocumentReference &document, MapValue data, const SetOptions &options = {});
    Transaction &update(const DocumentReference &document, const MapValue &fields);
    Transaction &update(const DocumentReference &document, std::vector<std::pair<FieldPath, Value>> fields);
    Transaction &deleteDocument(const DocumentReference &document);

    // Used by runTransaction: commits the writes together with checks of every version read.
    QCoro::Task<> commit();

private:
    std::shared_ptr<DocumentBackend> client_;
    std::map<ResourcePath, qint64> readVersions_;
    std::vector<Mutation> writes_;
};

} // namespace cloud
