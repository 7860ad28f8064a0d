#pragma once

#include "cloud/cloud_export.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/mutation.h"

#include <QCoroTask>

namespace cloud {

// Writes that commit together or not at all (up to 10,000 of them). A failure of any write — an
// update of a missing document, a refused access — leaves the store as it was.
class KORVALINE_CLOUD_EXPORT WriteBatch {
public:
    explicit WriteBatch(std::shared_ptr<DocumentBackend> client);

    WriteBatch &set(const DocumentReference &document, MapValue data, const SetOptions &options = {});
    WriteBatch &update(const DocumentReference &document, const MapValue &fields);
    WriteBatch &update(const DocumentReference &document, std::vector<std::pair<FieldPath, Value>> fields);
    WriteBatch &deleteDocument(const DocumentReference &document);
    int size() const { return int(mutations_.size()); }

    // A batch commits once; using it afterwards fails with "failed-precondition".
    QCoro::Task<> commit();

private:
    void ensureOpen() const;

    std::shared_ptr<DocumentBackend> client_;
    std::vector<Mutation> mutations_;
    bool committed_ = false;
};

} // namespace cloud
