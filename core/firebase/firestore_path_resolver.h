#pragma once

#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"

#include <QString>

namespace core {

// Builds every collection and document reference of one tenant, so no caller spells a path by
// hand. A value: cheap, immutable, made afresh for every use. It only composes references; it
// never reads or writes.
//
// Every id that goes into a path (the tenant's own and the ones callers pass) must be a single
// segment: empty ids, ids with "/" and the ids "." and ".." are refused with
// InvalidArgumentError, so a value from outside can never point a path at another document.
class FirestorePathResolver {
public:
    FirestorePathResolver(cloud::DocumentStore firestore, QString companyId, QString productId);

    // Refuses `value` as the id named `name` when it cannot be one path segment.
    static void validateSegment(const QString &name, const QString &value);

    const QString &companyId() const { return companyId_; }
    const QString &productId() const { return productId_; }
    // The store the references point into, for transactions and batches over them.
    const cloud::DocumentStore &firestore() const { return firestore_; }

    // companies/{c}
    cloud::DocumentReference companyDocument() const;
    cloud::CollectionReference usersCollection() const;
    cloud::DocumentReference activeSessionDocument(const QString &uid) const;
    cloud::CollectionReference sessionEventsCollection(const QString &uid) const;
    cloud::CollectionReference announcementReadsCollection(const QString &uid) const;
    cloud::DocumentReference announcementReadDocument(const QString &uid,
                                                      const QString &announcementId) const;
    cloud::CollectionReference notificationInboxCollection(const QString &uid) const;
    cloud::DocumentReference notificationPreferencesDocument(const QString &uid) const;
    cloud::DocumentReference notificationTokenDocument(const QString &uid, const QString &token) const;
    cloud::CollectionReference announcementsCollection() const;
    cloud::DocumentReference appConfigDocument() const;
    cloud::DocumentReference offerArchiveEmailConfigDocument() const;
    cloud::DocumentReference offerCompanyProfileDocument() const;

    // companies/{c}/{p}/root and what lies under it
    cloud::DocumentReference productRootDocument() const;
    cloud::DocumentReference organizationSettingsDocument() const;
    cloud::CollectionReference offersCollection() const;
    cloud::CollectionReference discountRequestsCollection() const;
    cloud::CollectionReference ordersCollection() const;
    cloud::CollectionReference orderRevisionsCollection() const;
    cloud::CollectionReference financialRecordsCollection() const;
    cloud::DocumentReference workOrderCounterDocument() const;
    cloud::CollectionReference configuratorTemplatesCollection() const;
    cloud::CollectionReference reportRollupsCollection() const;
    cloud::CollectionReference assemblyReservationsCollection() const;

    // global_users: outside every tenant; the resolver's company and product play no part.
    cloud::CollectionReference globalUsersCollection() const;
    cloud::DocumentReference globalUserDocument(const QString &authUid) const;

private:
    cloud::DocumentReference companyDoc(const QString &relativePath) const;
    cloud::CollectionReference companyCollection(const QString &relativePath) const;
    cloud::DocumentReference userDoc(const QString &uid) const;
    cloud::DocumentReference rootDoc(const QString &relativePath) const;
    cloud::CollectionReference rootCollection(const QString &relativePath) const;

    cloud::DocumentStore firestore_;
    QString companyId_;
    QString productId_;
};

} // namespace core
