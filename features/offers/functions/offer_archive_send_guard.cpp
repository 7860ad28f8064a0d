/*
 * Keeps the state of one offer's archive mailing in two documents, the offer with its stamp and a
 * guard beside it, and changes them only inside transactions. A sender calls claim first and mails
 * only when the outcome is Claimed. It then calls complete, or release with the token it was given
 * when the mailing failed. The three public methods start the transactions; the stage functions
 * above them read the documents and decide what to write.
 */
#include "features/offers/functions/offer_archive_send_guard.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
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

// A stamp that is not a text, or is only blanks, counts as no stamp, so such an offer can still be
// claimed and stamped.
QString stampOf(const cloud::DocumentSnapshot &offer)
{
    const cloud::Value stamp = offer.get(kArchiveEmailSentAt);
    return stamp.isString() ? stamp.toString().trimmed() : QString();
}

// The transaction bodies take everything by value: a body must not reach back into a frame
// that GCC 12 may have moved (see DocumentStore::runTransaction).
QCoro::Task<OfferArchiveSendGuard::Claim> stageClaim(cloud::Transaction &tx, cloud::DocumentReference offer, cloud::DocumentReference guard,
                                                     QString uid, qint64 nowMs, QString token)
{
    // Both documents are read before anything is decided: the offer may carry a stamp the guard
    // knows nothing of, and the guard may say sent while the offer has no stamp.
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
    const cloud::DocumentSnapshot guardDoc = co_await tx.get(guard);
    if (!offerDoc.exists()) {
        throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(cloud::codes::kNotFound),
                                       QStringLiteral("The offer is not there."));
    }
    const QString stamp = stampOf(offerDoc);
    // The offer's own stamp comes before the guard, whatever state the guard is in, because it is
    // the one answer that can also give the time of sending.
    if (!stamp.isEmpty())
        co_return OfferArchiveSendGuard::Claim{OfferArchiveSendGuard::Outcome::AlreadySent, {}, stamp};
    const QString state = guardDoc.get(kState).toString();
    if (state == kSent)
        co_return OfferArchiveSendGuard::Claim{OfferArchiveSendGuard::Outcome::AlreadySent, {}, {}};
    // The comparison is strict, so a lease ends at its very millisecond. A claim made at 1,000,000
    // expires at 1,600,000: a trigger at 1,599,999 gets InProgress, one at 1,600,000 goes on and
    // replaces the claim with its own.
    if (state == kSending && guardDoc.get(kLeaseExpiresAtMs).toInteger() > nowMs)
        co_return OfferArchiveSendGuard::Claim{OfferArchiveSendGuard::Outcome::InProgress, {}, {}};
    cloud::MapValue claim;
    claim[kState] = kSending;
    // The new token replaces that of a claim that ran out, so a late release by the earlier sender
    // no longer matches and leaves this claim alone.
    claim[kToken] = token;
    claim[kLeaseExpiresAtMs] = nowMs + OfferArchiveSendGuard::kLeaseMs;
    claim[kClaimedByUserId] = uid;
    claim[QStringLiteral("claimedAt")] = cloud::FieldValue::serverTimestamp();
    tx.set(guard, claim);
    co_return OfferArchiveSendGuard::Claim{OfferArchiveSendGuard::Outcome::Claimed, token, {}};
}

QCoro::Task<void> stageComplete(cloud::Transaction &tx, cloud::DocumentReference offer, cloud::DocumentReference guard, QString stamp)
{
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
    // A completion that runs again (its answer lost, or a second sender whose lease ran out)
    // keeps the first stamp: the offer was archived once, at that time.
    if (offerDoc.exists() && stampOf(offerDoc).isEmpty()) {
        cloud::MapValue field;
        field[kArchiveEmailSentAt] = stamp;
        tx.update(offer, field);
    }
    cloud::MapValue sent;
    sent[kState] = kSent;
    // The snapshot was read before the update above, so it still shows the old stamp or none. An
    // offer stamped earlier gives the guard that same time; a fresh or deleted one gives it the
    // new stamp.
    sent[QStringLiteral("sentAt")] = offerDoc.exists() && !stampOf(offerDoc).isEmpty() ? stampOf(offerDoc) : stamp;
    tx.set(guard, sent);
}

// Deleting the guard, rather than marking it, takes the offer back to the state before any claim.
// A guard already marked sent is never deleted here, since only the sending state matches.
QCoro::Task<void> stageRelease(cloud::Transaction &tx, cloud::DocumentReference guard, QString token)
{
    const cloud::DocumentSnapshot guardDoc = co_await tx.get(guard);
    // A claim that ran out and was taken by another sender is that sender's now.
    if (guardDoc.get(kState).toString() == kSending && guardDoc.get(kToken).toString() == token)
        tx.deleteDocument(guard);
}

} // namespace

QCoro::Task<OfferArchiveSendGuard::Claim> OfferArchiveSendGuard::claim(cloud::DocumentStore store, cloud::DocumentReference offer,
                                                                       cloud::DocumentReference guard, QString uid, qint64 nowMs)
{
    // The token is made outside the transaction body, so a body that runs more than once writes
    // and returns the same one.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lambda is a plain function that hands back the task of stageClaim. That coroutine holds
    // its own copies of the arguments, so they do not depend on how long the lambda and its
    // captures live.
    QCoro::Task<Claim> claimed = store.runTransaction<Claim>([offer, guard, uid, nowMs, token](cloud::Transaction &tx) -> QCoro::Task<Claim> {
        return stageClaim(tx, offer, guard, uid, nowMs, token);
    });
    const Claim outcome = co_await claimed;
    co_return outcome;
}

QCoro::Task<void> OfferArchiveSendGuard::complete(cloud::DocumentStore store, cloud::DocumentReference offer,
                                                  cloud::DocumentReference guard, QString stamp)
{
    QCoro::Task<void> committed = store.runTransaction<void>([offer, guard, stamp](cloud::Transaction &tx) -> QCoro::Task<void> {
        return stageComplete(tx, offer, guard, stamp);
    });
    co_await committed;
}

QCoro::Task<void> OfferArchiveSendGuard::release(cloud::DocumentStore store, cloud::DocumentReference guard, QString token)
{
    QCoro::Task<void> committed = store.runTransaction<void>([guard, token](cloud::Transaction &tx) -> QCoro::Task<void> {
        return stageRelease(tx, guard, token);
    });
    co_await committed;
}

} // namespace features::offers
