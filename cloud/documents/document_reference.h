#pragma once

#include "cloud/cloud_export.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/get_options.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/set_options.h"

#include <QCoroTask>

#include <functional>
#include <utility>
#include <vector>

namespace cloud {

// One document by path; it need not exist.
class KORVALINE_CLOUD_EXPORT DocumentReference {
public:
    DocumentReference() = default;
    DocumentReference(std::shared_ptr<DocumentBackend> client, ResourcePath path);

    QString id() const { return path_.lastSegment(); }
    QString path() const { return path_.toString(); }
    const ResourcePath &resourcePath() const { return path_; }
    CollectionReference parent() const;
    // A sub-collection by id (one path segment).
    CollectionReference collection(const QString &id) const;

    QCoro::Task<DocumentSnapshot> get(GetOptions options = {}) const;
    // Replaces the document, or merges into it with SetOptions::merge()/mergeFields().
    QCoro::Task<> set(MapValue data, SetOptions options = {}) const;
    // Changes fields of an existing document; keys are dotted field paths. A missing document
    // fails with "not-found".
    QCoro::Task<> update(MapValue fields) const;
    QCoro::Task<> update(std::vector<std::pair<FieldPath, Value>> fields) const;
    // Removes the document; removing a missing document is no error.
    QCoro::Task<> deleteDocument() const;

    ListenerRegistration addSnapshotListener(std::function<void(const DocumentSnapshot &)> onNext,
                                             std::function<void(const BackEndException &)> onError = {}) const;

    friend bool operator==(const DocumentReference &a, const DocumentReference &b) { return a.path_ == b.path_; }

private:
    std::shared_ptr<DocumentBackend> client_;
    ResourcePath path_;
};

} // namespace cloud
