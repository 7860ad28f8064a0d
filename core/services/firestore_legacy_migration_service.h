#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace core {

class FirestorePathResolver;

// Copies the older single-firm layout (top-level users with their sessions, offers, one
// organisation settings document, one app configuration and the configurator's current tank)
// into the tree of the firm it belonged to. The legacy data is only read, never changed, and a
// target document that already exists is never written, so the copy can run again at any time:
// a run that was cut short picks up the documents that are still missing. The device remembers
// a company as done only once every step has finished (or was refused by the access rules).
class FirestoreLegacyMigrationService {
public:
    // The default app's store; StateError in the local-only mode.
    FirestoreLegacyMigrationService();
    explicit FirestoreLegacyMigrationService(cloud::DocumentStore firestore);

    // Nothing for a blank id or a company already done on this device. A company other than the
    // one that owned the older layout has nothing to copy and is marked done at once. A blocked
    // connectivity guard fails the call before anything is copied or marked.
    QCoro::Task<void> migrateIfNeeded(QString companyId);

private:
    using Step = std::function<QCoro::Task<void>()>;

    // Whether the step finished (a refusal by the access rules counts as finished). Failures are
    // logged with the step's label; the runner itself never fails.
    QCoro::Task<bool> runMigrationStep(Step step, QString label);

    QCoro::Task<void> writeCompanyDocument(QString companyId);
    QCoro::Task<void> migrateUsers(QString companyId);
    QCoro::Task<void> migrateDocument(QString legacyPath, cloud::DocumentReference target);
    QCoro::Task<void> migrateCollection(QString legacyPath, cloud::CollectionReference target);

    // None when the read is refused by the access rules or the document has no data.
    QCoro::Task<std::optional<cloud::DocumentSnapshot>> getLegacyDocument(QString path);
    // None when the read is refused by the access rules.
    QCoro::Task<std::optional<std::vector<cloud::DocumentSnapshot>>> getLegacyCollection(QString path);
    // Every legacy document whose id the target does not hold yet, in batches of 400 writes.
    QCoro::Task<void> copyMissingDocuments(std::vector<cloud::DocumentSnapshot> documents,
                                           cloud::CollectionReference target);

    cloud::DocumentStore firestore_;
};

} // namespace core
