#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_store.h"
#include "cloud/functions/secret_box.h"
#include "cloud/functions/trigger_registry.h"
#include "core/firebase/firestore_path_resolver.h"
#include "features/features_namespace.h"
#include "features/offers/backend/offer_archive_smtp_settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace features::offers {

// The archive e-mail of an offer goes out through the back end's outbox. A request is one commit:
// the offer's send document beside the offers ("offer_archive_sends/{offerId}", which no client
// reaches) in the state "queued", with the PDF in parts under it; that write starts the trigger
// "deliverOfferArchiveEmail", which runs once the request stands, again after a failure (the
// triggers' back-off) and at every start of the back end for what a stop left behind.
//
// A run hands the whole message to the mail server and stops just before the end of its data,
// the moment the server takes it. There it stamps the offer ("archiveEmailSentAt") and moves the
// send to "committing" in one transaction, and only then lets the end of the data go: a crash
// can never leave a mailed offer without its stamp, and nothing is ever mailed again once its
// end went out. The server's answer then moves the send to "sent"; a refusal takes the stamp
// back and leaves the send queued for the next try. A send found "committing" with nobody behind
// it (the back end stopped while the mail server answered) keeps its stamp and is "sent": the
// server may have taken the message, and a copy too many is not sent on a guess. Every attempt
// of one offer carries the same Message-ID.
class OfferArchiveMailOutbox {
public:
    static inline const QString kTrigger = QStringLiteral("deliverOfferArchiveEmail");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/{productId}/root/offer_archive_sends/{offerId}");
    // How long a request waits for its mail's fate before it answers "in-progress": below a
    // client's wait for any answer (wire::kRequestTimeoutMs), and within a call's lease
    // (cloud::CallLedger::kLeaseMs).
    static constexpr qint64 kAnswerWaitMs = 45 * 1000;
    // How long a run that stamped the offer may wait for the mail server's answer before
    // another server takes the send as left behind: beyond the mail library's own limit.
    static constexpr qint64 kCommitLeaseMs = 2 * 60 * 1000;
    // The PDF is kept in parts of this size, each well within a document.
    static constexpr qsizetype kPartBytes = 512 * 1024;

    struct Request {
        QString offerId;
        QString language;
        QByteArray pdf;
        QString requestedByUserId;
    };

    // What a request found.
    struct Queued {
        // Joined: another request's message was at its end, and its fate is this one's too.
        enum class State { Queued, Joined, AlreadySent };
        State state = State::Queued;
        // The number of this request among the offer's (its attempts name it).
        qint64 number = 0;
        // With AlreadySent: the offer's stamp, empty when only the send knows it was sent.
        QString sentAt;
    };

    // How the mail of request `number` went, as far as it got within kAnswerWaitMs.
    struct Fate {
        enum class State { Sent, InProgress, NotConfigured, Failed };
        State state = State::InProgress;
        QString sentAt;
        // With Failed: why the last attempt failed, naming no secret.
        QString error;
    };

    // Records the request in one commit, unless the offer is archived already; a request of an
    // offer whose send is queued already asks for another attempt at once. Fails "not-found"
    // when the offer is not there.
    static QCoro::Task<Queued> request(cloud::DocumentStore store, core::FirestorePathResolver tenant, Request request);
    static QCoro::Task<Fate> awaitFate(cloud::DocumentStore store, core::FirestorePathResolver tenant, QString offerId, qint64 number);

    // The trigger's run for one write of a send document.
    static QCoro::Task<void> deliver(cloud::TriggerEvent event);
    static void registerIn(cloud::TriggerRegistry &registry);

    // The firm's archive settings with the password the back end keeps sealed; none without a
    // settings document.
    static QCoro::Task<std::optional<OfferArchiveSmtpSettings>> settingsOf(core::FirestorePathResolver tenant,
                                                                           std::shared_ptr<cloud::SecretBox> secrets);
    static cloud::DocumentReference secretsDocument(const core::FirestorePathResolver &tenant);
    static cloud::DocumentReference sendDocument(const core::FirestorePathResolver &tenant, const QString &offerId);
    // The Message-ID of every attempt of one offer's archive e-mail, without its angle brackets.
    static QString messageIdOf(const core::FirestorePathResolver &tenant, const QString &offerId);
};

} // namespace features::offers
