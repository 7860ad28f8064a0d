#include "features/offers/functions/offer_archive_send_guard.h"
#include "features/features_namespace.h"

#include "cloud/firebase_exception.h"
#include "cloud/firestore/document_snapshot.h"
#include "cloud/firestore/field_value.h"
#include "cloud/functions/functions_constants.h"

#include <QUuid>

namespace features::offers {

namespace {

const QString kState = QStringLiteral("state");
const QString kToken = QStringLiteral("token");
const QString kLeaseExpiresAtMs = QStringLiteral("leaseExpiresAtMs");
const QString kClaimedByUserId = QStringLiteral("claimedByUserId");
const QString kSending = QStringLiteral("sending");
const QString kSent = QStringLiteral("sent");
const QString kArchiveEmailSentAt = QStringLiteral("archiveEmailSentAt");

QString stampOf(const cloud::DocumentSnapshot &offer)
{
    const cloud::Value stamp = offer.get(kArchiveEmailSentAt);
    return stamp.isString() ? stamp.toString().trimmed() : QString();
}

} // namespace

QCoro::Task<OfferArchiveSendGuard::Claim> OfferArchiveSendGuard::claim(cloud::FirebaseFirestore store, cloud::DocumentReference offer,
                                                                       cloud::DocumentReference guard, QString uid, qint64 nowMs)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_return co_await store.runTransaction<Claim>([offer, guard, uid, nowMs, token](cloud::Transaction &tx) -> QCoro::Task<Claim> {
        const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
        const cloud::DocumentSnapshot guardDoc = co_await tx.get(guard);
        if (!offerDoc.exists()) {
            throw cloud::FirebaseException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(cloud::codes::kNotFound),
                                           QStringLiteral("The offer is not there."));
        }
        const QString stamp = stampOf(offerDoc);
        if (!stamp.isEmpty())
            co_return Claim{Outcome::AlreadySent, {}, stamp};
        const QString state = guardDoc.get(kState).toString();
        if (state == kSent)
            co_return Claim{Outcome::AlreadySent, {}, {}};
        if (state == kSending && guardDoc.get(kLeaseExpiresAtMs).toInteger() > nowMs)
            co_return Claim{Outcome::InProgress, {}, {}};
        tx.set(guard, cloud::MapValue{{kState, kSending},
                                      {kToken, token},
                                      {kLeaseExpiresAtMs, nowMs + kLeaseMs},
                                      {kClaimedByUserId, uid},
                                      {QStringLiteral("claimedAt"), cloud::FieldValue::serverTimestamp()}});
        co_return Claim{Outcome::Claimed, token, {}};
    });
}

QCoro::Task<void> OfferArchiveSendGuard::complete(cloud::FirebaseFirestore store, cloud::DocumentReference offer,
                                                  cloud::DocumentReference guard, QString stamp)
{
    co_await store.runTransaction<void>([offer, guard, stamp](cloud::Transaction &tx) -> QCoro::Task<void> {
        const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
        if (offerDoc.exists())
            tx.update(offer, cloud::MapValue{{kArchiveEmailSentAt, stamp}});
        tx.set(guard, cloud::MapValue{{kState, kSent}, {QStringLiteral("sentAt"), stamp}});
    });
}

QCoro::Task<void> OfferArchiveSendGuard::release(cloud::FirebaseFirestore store, cloud::DocumentReference guard, QString token)
{
    co_await store.runTransaction<void>([guard, token](cloud::Transaction &tx) -> QCoro::Task<void> {
        const cloud::DocumentSnapshot guardDoc = co_await tx.get(guard);
        // A claim that ran out and was taken by another sender is that sender's now.
        if (guardDoc.get(kState).toString() == kSending && guardDoc.get(kToken).toString() == token)
            tx.deleteDocument(guard);
    });
}

} // namespace features::offers
