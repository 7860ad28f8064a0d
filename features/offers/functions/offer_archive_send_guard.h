#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::offers {

// Makes overlapping triggers for one offer send one archive e-mail. A sender first claims the
// offer in a transaction (a guard document beside the offers, which no client reaches), mails,
// and then stamps the offer and marks the guard sent in one transaction. A claim lasts
// kLeaseMs: a sender that died between mailing and stamping leaves a claim that runs out, and
// the next trigger mails again. So the offer is archived at least once, and twice only after
// such a crash: one copy too many in the archive is better than an offer never archived.
class OfferArchiveSendGuard {
public:
    // Far beyond the mail library's own limits on one attempt.
    static constexpr qint64 kLeaseMs = 10 * 60 * 1000;

    enum class Outcome { Claimed, AlreadySent, InProgress };
    struct Claim {
        Outcome outcome = Outcome::Claimed;
        // Names this sender's claim; only its holder completes or releases it.
        QString token;
        // With AlreadySent: the offer's stamp (empty when only the guard knows it was sent).
        QString sentAt;
    };

    // "not-found" when the offer is not there.
    static QCoro::Task<Claim> claim(cloud::DocumentStore store, cloud::DocumentReference offer, cloud::DocumentReference guard,
                                    QString uid, qint64 nowMs);
    // Stamps the offer's "archiveEmailSentAt" with `stamp` (a field update, nothing else of the
    // offer is written) and marks the guard sent. An offer deleted meanwhile only marks the guard.
    static QCoro::Task<void> complete(cloud::DocumentStore store, cloud::DocumentReference offer, cloud::DocumentReference guard,
                                      QString stamp);
    // Gives the claim up after a failed sending, so the next trigger tries again.
    static QCoro::Task<void> release(cloud::DocumentStore store, cloud::DocumentReference guard, QString token);
};

} // namespace features::offers
