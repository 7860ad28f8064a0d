/*
 * Reads and watches the financial record of one order revision in the cloud. Both calls first ask
 * the visibility policy whether the signed-in user may read remotely; if not, the local repository
 * answers alone. A one-time read then sorts its outcomes: a missing document or a refusal gives
 * none, and other read failures give the cached record. A watch on the cloud does not turn to the
 * cache; it passes its errors to the caller.
 */
#include "features/orders/store/firestore_financial_record_repository.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/caught.h"
#include "features/orders/store/back_end_refusal.h"
#include "features/orders/store/listener_order_watch.h"
#include "core/utils/error_description.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/orders/domain/rules/financial_record_visibility_policy.h"

#include <QDebug>

namespace features::orders {

namespace {

cloud::DocumentReference recordDocument(const QString &id)
{
    return FirestoreScope::active().financialRecordsCollection().doc(id);
}

} // namespace

FirestoreFinancialRecordRepository::FirestoreFinancialRecordRepository(LocalFinancialRecordRepository local, CurrentUser currentUser)
    : local_(std::move(local))
    , currentUser_(std::move(currentUser))
{
}

std::optional<auth::AppUser> FirestoreFinancialRecordRepository::currentUser() const
{
    // The user is looked up at each call and not stored, so a change of user counts from the next
    // read on.
    if (currentUser_)
        return currentUser_();
    return auth::AuthController::instance().currentUser();
}

QCoro::Task<std::optional<FinancialRecord>> FirestoreFinancialRecordRepository::getFinancialRecord(QString orderId, qint64 revisionNumber)
{
    if (!FinancialRecordVisibilityPolicy::canReadFinancialRecordsFromRemote(currentUser())) {
        QCoro::Task<std::optional<FinancialRecord>> cached = local_.getFinancialRecord(std::move(orderId), revisionNumber);
        co_return co_await std::move(cached);
    }
    co_await FirebaseConnectivityGuard::requireAccess();
    const QString id = FinancialRecord::documentId(orderId, revisionNumber);
    QCoro::Task<Caught<cloud::DocumentSnapshot>> reading = caught(recordDocument(id).get());
    Caught<cloud::DocumentSnapshot> read = co_await std::move(reading);
    std::exception_ptr failure = read.error;
    if (!failure) {
        if (!read.value->exists())
            co_return std::nullopt;
        try {
            co_return FinancialRecord::fromDocument(*read.value);
        } catch (...) {
            // A document that does not decode is handled like a failed read, so the cached record
            // can stand in for it.
            failure = std::current_exception();
        }
    }
    // This has to come before the cache lookup, or a user who has lost the right would still get
    // the copy kept on this device.
    if (isBackEndRefusal(failure)) {
        qDebug().noquote() << QStringLiteral("Financial record refused by the back end: ") + id;
        co_return std::nullopt;
    }
    qDebug().noquote() << QStringLiteral("Firestore financial record lookup failed: ") + describeError(failure);
    co_return local_.cachedRecord(id);
}

OrderWatch FirestoreFinancialRecordRepository::watchFinancialRecord(QString orderId, qint64 revisionNumber,
                                                                    RecordCallback onRecord, ErrorCallback onError)
{
    if (!FinancialRecordVisibilityPolicy::canReadFinancialRecordsFromRemote(currentUser()))
        return local_.watchFinancialRecord(std::move(orderId), revisionNumber, std::move(onRecord), std::move(onError));
    const QString id = FinancialRecord::documentId(orderId, revisionNumber);
    return startListenerWatch<cloud::DocumentSnapshot>(
        [id](auto onNext, auto onFailure) { return recordDocument(id).addSnapshotListener(std::move(onNext), std::move(onFailure)); },
        [onRecord, id](const cloud::DocumentSnapshot &snapshot) {
            if (!onRecord)
                return;
            if (!snapshot.exists()) {
                onRecord(std::nullopt);
                return;
            }
            try {
                onRecord(FinancialRecord::fromDocument(snapshot));
            } catch (const std::exception &) {
                // The watcher gets no call for a damaged document and keeps the record it was last
                // given; passing none would say that no record exists.
                qDebug().noquote() << QStringLiteral("Unreadable financial record skipped: ") + id;
            }
        },
        [onRecord, onError](std::exception_ptr error, bool ended) {
            // The rules' refusal means there is no record for this user to see.
            if (isBackEndRefusal(error) && onRecord)
                onRecord(std::nullopt);
            // A refusal arrives here as well, after the empty record, so the caller learns both
            // that there is nothing to show and whether the watch has ended.
            if (onError)
                onError(error, ended);
        });
}

} // namespace features::orders
