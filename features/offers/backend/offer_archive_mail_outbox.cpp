#include "features/offers/backend/offer_archive_mail_outbox.h"
#include "features/features_namespace.h"

#include "cloud/accounts/run_on_worker.h"
#include "cloud/accounts/smtp_sender.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/transaction.h"
#include "cloud/functions/functions_constants.h"
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "features/offers/backend/offer_archive_mail_message.h"
#include "features/offers/domain/offer.h"
#include "features/offers/domain/offer_date_text.h"
#include "features/offers/domain/offer_pdf_file_name.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <future>

namespace features::offers {

namespace {

const QString kState = QStringLiteral("state");
const QString kQueued = QStringLiteral("queued");
const QString kCommitting = QStringLiteral("committing");
const QString kSent = QStringLiteral("sent");
const QString kFailed = QStringLiteral("failed");
const QString kRequests = QStringLiteral("requests");
const QString kLanguage = QStringLiteral("language");
const QString kRequestedAtMs = QStringLiteral("requestedAtMs");
const QString kPdfParts = QStringLiteral("pdfParts");
const QString kMessageId = QStringLiteral("messageId");
const QString kToken = QStringLiteral("token");
const QString kOwner = QStringLiteral("owner");
const QString kLeaseUntilMs = QStringLiteral("leaseUntilMs");
const QString kSentAt = QStringLiteral("sentAt");
const QString kUnconfirmed = QStringLiteral("unconfirmed");
const QString kFailedReason = QStringLiteral("failedReason");
const QString kNotConfigured = QStringLiteral("not-configured");
const QString kArchiveEmailSentAt = QStringLiteral("archiveEmailSentAt");
const QString kSealedPassword = QStringLiteral("smtpPasswordSealed");
// How long the mail's thread waits at the end of the data for the offer's stamp.
constexpr qint64 kStampWaitMs = 60 * 1000;

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

qint64 nowMs()
{
    return core::AppClock::instance().nowMicroseconds() / 1000;
}

// Names this process's runs in the sends they hold.
const QString &thisProcess()
{
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

// Lives on each thread that runs sends, so the mail's thread can hand it the stamping.
QObject *runsHere()
{
    thread_local QObject here;
    return &here;
}

QString stampOf(const cloud::DocumentSnapshot &offer)
{
    const cloud::Value stamp = offer.get(kArchiveEmailSentAt);
    return stamp.isString() ? stamp.toString().trimmed() : QString();
}

cloud::DocumentReference partDocument(const cloud::DocumentReference &send, qint64 index)
{
    return send.collection(QStringLiteral("pdf_parts")).doc(QString::number(index));
}

// Where the last failed attempt of an offer's mail says why, beside the send: a write of it
// starts no run.
cloud::DocumentReference attemptDocument(const cloud::DocumentReference &send)
{
    return send.collection(QStringLiteral("attempts")).doc(QStringLiteral("last"));
}

// Made outside the coroutines: GCC 12 mislays brace-initialised aggregates in coroutine frames.
OfferArchiveMailOutbox::Queued queuedAs(OfferArchiveMailOutbox::Queued::State state, qint64 number, QString sentAt = {})
{
    return OfferArchiveMailOutbox::Queued{state, number, std::move(sentAt)};
}

OfferArchiveMailOutbox::Fate fateOf(OfferArchiveMailOutbox::Fate::State state, QString sentAt = {}, QString error = {})
{
    return OfferArchiveMailOutbox::Fate{state, std::move(sentAt), std::move(error)};
}

cloud::MapValue one(const QString &key, const cloud::Value &value)
{
    return {{key, value}};
}

struct RequestInput {
    OfferArchiveMailOutbox::Request request;
    QString messageId;
    qint64 atMs = 0;
};

QCoro::Task<OfferArchiveMailOutbox::Queued> stageRequest(cloud::Transaction &tx, cloud::DocumentReference offer, cloud::DocumentReference send,
                                                        std::shared_ptr<const RequestInput> input)
{
    using State = OfferArchiveMailOutbox::Queued::State;
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
    const cloud::DocumentSnapshot sendDoc = co_await tx.get(send);
    if (!offerDoc.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("The offer is not there."));
    const QString state = sendDoc.get(kState).toString();
    const qint64 requests = sendDoc.get(kRequests).toInteger();
    if (state == kSent)
        co_return queuedAs(State::AlreadySent, requests, stampOf(offerDoc).isEmpty() ? sendDoc.get(kSentAt).toString() : stampOf(offerDoc));
    // Its message is at its end: what becomes of it is this request's answer too.
    if (state == kCommitting)
        co_return queuedAs(State::Joined, requests);
    if (!stampOf(offerDoc).isEmpty())
        co_return queuedAs(State::AlreadySent, requests, stampOf(offerDoc));

    // A new request, or a queued one asked again: the PDF of this one goes, at once.
    const OfferArchiveMailOutbox::Request &request = input->request;
    const qint64 parts = std::max<qint64>(1, (request.pdf.size() + OfferArchiveMailOutbox::kPartBytes - 1) / OfferArchiveMailOutbox::kPartBytes);
    cloud::MapValue fields;
    fields[kState] = kQueued;
    fields[kRequests] = requests + 1;
    fields[QStringLiteral("offerId")] = request.offerId;
    fields[kLanguage] = request.language;
    fields[QStringLiteral("requestedByUserId")] = request.requestedByUserId;
    fields[kRequestedAtMs] = input->atMs;
    fields[kPdfParts] = parts;
    fields[kMessageId] = input->messageId;
    tx.set(send, fields);
    for (qint64 i = 0; i < parts; ++i)
        tx.set(partDocument(send, i), one(QStringLiteral("bytes"), cloud::Value::fromBytes(request.pdf.mid(i * OfferArchiveMailOutbox::kPartBytes,
                                                                                                          OfferArchiveMailOutbox::kPartBytes))));
    co_return queuedAs(State::Queued, requests + 1);
}

// The send moves from the run's own "committing" to `fields`; anything else is another run's.
QCoro::Task<bool> stageSettle(cloud::Transaction &tx, cloud::DocumentReference send, QString token, cloud::MapValue fields, bool dropPdf)
{
    const cloud::DocumentSnapshot sendDoc = co_await tx.get(send);
    if (sendDoc.get(kState).toString() != kCommitting || sendDoc.get(kToken).toString() != token)
        co_return false;
    if (dropPdf) {
        for (qint64 i = 0; i < sendDoc.get(kPdfParts).toInteger(); ++i)
            tx.deleteDocument(partDocument(send, i));
    }
    tx.update(send, fields);
    co_return true;
}

QCoro::Task<bool> settle(cloud::DocumentStore store, cloud::DocumentReference send, QString token, cloud::MapValue fields, bool dropPdf)
{
    QCoro::Task<bool> settling = store.runTransaction<bool>([send, token, fields, dropPdf](cloud::Transaction &tx) {
        return stageSettle(tx, send, token, fields, dropPdf);
    });
    const bool settled = co_await settling;
    co_return settled;
}

cloud::MapValue sentFields(const QString &sentAt, bool unconfirmed)
{
    cloud::MapValue fields;
    fields[kState] = kSent;
    fields[kSentAt] = sentAt;
    fields[kUnconfirmed] = unconfirmed;
    fields[kToken] = cloud::FieldValue::deleteField();
    fields[kLeaseUntilMs] = cloud::FieldValue::deleteField();
    return fields;
}

// The last moment before the end of the data: the offer is stamped and the send is this run's
// "committing", in one transaction, unless a newer request or another run came first.
QCoro::Task<bool> stageStamp(cloud::Transaction &tx, cloud::DocumentReference offer, cloud::DocumentReference send, QString token,
                             qint64 number, QString stamp)
{
    const cloud::DocumentSnapshot sendDoc = co_await tx.get(send);
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
    if (sendDoc.get(kState).toString() != kQueued || sendDoc.get(kRequests).toInteger() != number || !offerDoc.exists())
        co_return false;
    if (stampOf(offerDoc).isEmpty())
        tx.update(offer, one(kArchiveEmailSentAt, stamp));
    cloud::MapValue committing;
    committing[kState] = kCommitting;
    committing[kToken] = token;
    committing[kOwner] = thisProcess();
    committing[kLeaseUntilMs] = nowMs() + OfferArchiveMailOutbox::kCommitLeaseMs;
    committing[kSentAt] = stampOf(offerDoc).isEmpty() ? stamp : stampOf(offerDoc);
    tx.update(send, committing);
    co_return true;
}

// A refusal at the end: the stamp this run set goes again and the send waits for the next try.
QCoro::Task<bool> stageTakeBack(cloud::Transaction &tx, cloud::DocumentReference offer, cloud::DocumentReference send, QString token,
                                QString stamp)
{
    const cloud::DocumentSnapshot sendDoc = co_await tx.get(send);
    const cloud::DocumentSnapshot offerDoc = co_await tx.get(offer);
    if (sendDoc.get(kState).toString() != kCommitting || sendDoc.get(kToken).toString() != token)
        co_return false;
    if (offerDoc.exists() && stampOf(offerDoc) == stamp)
        tx.update(offer, one(kArchiveEmailSentAt, cloud::FieldValue::deleteField()));
    cloud::MapValue queued;
    queued[kState] = kQueued;
    queued[kToken] = cloud::FieldValue::deleteField();
    queued[kLeaseUntilMs] = cloud::FieldValue::deleteField();
    queued[kSentAt] = cloud::FieldValue::deleteField();
    tx.update(send, queued);
    co_return true;
}

QCoro::Task<void> takeBack(cloud::DocumentStore store, cloud::DocumentReference offer, cloud::DocumentReference send, QString token, QString stamp)
{
    QCoro::Task<bool> taking = store.runTransaction<bool>([offer, send, token, stamp](cloud::Transaction &tx) {
        return stageTakeBack(tx, offer, send, token, stamp);
    });
    co_await taking;
}

// A queued send ends without a mail (settings that cannot send, an offer gone); one that another
// run took meanwhile is that run's.
QCoro::Task<bool> stageFinish(cloud::Transaction &tx, cloud::DocumentReference send, cloud::MapValue fields)
{
    const cloud::DocumentSnapshot sendDoc = co_await tx.get(send);
    if (sendDoc.get(kState).toString() != kQueued)
        co_return false;
    tx.update(send, fields);
    co_return true;
}

QCoro::Task<void> finishAs(cloud::DocumentStore store, cloud::DocumentReference send, cloud::MapValue fields)
{
    QCoro::Task<bool> finishing = store.runTransaction<bool>([send, fields](cloud::Transaction &tx) -> QCoro::Task<bool> {
        return stageFinish(tx, send, fields);
    });
    co_await finishing;
}

// Hands the decision of the mail's thread back to it once the stamping has stood or failed.
QCoro::Task<void> decide(QCoro::Task<bool> stamping, std::shared_ptr<std::promise<bool>> decided)
{
    bool stamped = false;
    try {
        stamped = co_await stamping;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email: the offer could not be stamped; the message is not sent");
    }
    decided->set_value(stamped);
}

// The mail's thread asks the run's thread to stamp the offer, and lets the end of the data go
// only once that stands.
std::function<bool()> stampBeforeTheEnd(std::function<QCoro::Task<bool>()> stamp)
{
    QObject *here = runsHere();
    return [here, stamp]() -> bool {
        auto decided = std::make_shared<std::promise<bool>>();
        std::future<bool> decision = decided->get_future();
        QMetaObject::invokeMethod(here, [stamp, decided] { decide(stamp(), decided); }, Qt::QueuedConnection);
        if (decision.wait_for(std::chrono::milliseconds(kStampWaitMs)) != std::future_status::ready)
            return false;
        return decision.get();
    };
}

// The mail library blocks, so it runs on a worker. A plain function, not a coroutine: GCC 12
// destroys a coroutine's class-type parameter twice when the coroutine ends in `co_return
// co_await`.
QFuture<cloud::SmtpSender::Outcome> submit(cloud::SmtpSender::Submission submission)
{
    return cloud::runOnWorker([submission]() { return cloud::SmtpSender::submit(submission); });
}

// The attachment's name, made here from the offer as stored: the name a client sends is never
// used, so no caller can have the firm's archive receive a file under a name of its choosing.
QString attachmentName(const cloud::DocumentSnapshot &offer, const QString &language)
{
    try {
        const QString name = buildOfferSharePdfFileName(Offer::fromDocument(offer), language);
        if (name.size() > 4)
            return name;
    } catch (const std::exception &) {
        // An offer that does not read as one still has its number.
    }
    QString number = offer.get(QStringLiteral("offerNumber")).toString();
    number.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")));
    return (number.isEmpty() ? offer.id() : number) + QStringLiteral(".pdf");
}

OfferArchiveMailMessage messageFor(const OfferArchiveSmtpSettings &settings, const cloud::DocumentSnapshot &offer,
                                   const cloud::DocumentSnapshot &send, QByteArray pdf)
{
    const QString language = send.get(kLanguage).toString();
    const QString number = offer.get(QStringLiteral("offerNumber")).toString();
    OfferArchiveMailMessage message;
    message.fromEmail = settings.fromEmail;
    message.recipients = settings.recipientEmails;
    message.subject = core::LabelTranslation::translate(QStringLiteral("offer_archive_email_subject"), language).replace(QStringLiteral("{number}"), number);
    message.body = core::LabelTranslation::translate(QStringLiteral("offer_archive_email_body"), language)
                       .replace(QStringLiteral("{number}"), number)
                       .replace(QStringLiteral("{customer}"), offer.get(QStringLiteral("customerTitle")).toString());
    message.pdf = std::move(pdf);
    message.pdfFileName = attachmentName(offer, language);
    message.date = QDateTime::fromMSecsSinceEpoch(send.get(kRequestedAtMs).toInteger());
    message.messageId = send.get(kMessageId).toString();
    return message;
}

QCoro::Task<std::optional<QByteArray>> pdfOf(cloud::DocumentReference send, qint64 parts)
{
    QByteArray pdf;
    for (qint64 i = 0; i < parts; ++i) {
        QCoro::Task<cloud::DocumentSnapshot> reading = partDocument(send, i).get();
        const cloud::DocumentSnapshot part = co_await reading;
        const cloud::Value bytes = part.get(QStringLiteral("bytes"));
        if (!bytes.isBytes())
            co_return std::nullopt;
        pdf += bytes.toBytes();
    }
    co_return pdf;
}

// Whether the run that holds a "committing" send may still settle it itself.
bool holderMayAnswer(const cloud::DocumentSnapshot &send, bool sharedStore)
{
    // Runs of one trigger go one after another in a process: one of this process found by
    // another has ended without settling; on a store no other server writes, so has any other.
    if (!sharedStore || send.get(kOwner).toString() == thisProcess())
        return false;
    return send.get(kLeaseUntilMs).toInteger() > nowMs();
}

QCoro::Task<void> recordFailure(cloud::DocumentReference send, qint64 number, QString error)
{
    cloud::MapValue attempt;
    attempt[QStringLiteral("request")] = number;
    attempt[QStringLiteral("error")] = error;
    attempt[QStringLiteral("atMs")] = nowMs();
    QCoro::Task<void> writing = attemptDocument(send).set(attempt);
    co_await writing;
}

} // namespace

cloud::DocumentReference OfferArchiveMailOutbox::secretsDocument(const core::FirestorePathResolver &tenant)
{
    return tenant.companyDocument().collection(QStringLiteral("offer_archive_secrets")).doc(QStringLiteral("settings"));
}

cloud::DocumentReference OfferArchiveMailOutbox::sendDocument(const core::FirestorePathResolver &tenant, const QString &offerId)
{
    return tenant.productRootDocument().collection(QStringLiteral("offer_archive_sends")).doc(offerId);
}

QString OfferArchiveMailOutbox::messageIdOf(const core::FirestorePathResolver &tenant, const QString &offerId)
{
    // The firm's offer, whatever characters its ids hold, in the letters a Message-ID allows.
    const QByteArray digest =
        QCryptographicHash::hash((tenant.companyId() + u'/' + tenant.productId() + u'/' + offerId).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("offer-archive.%1@korvaline").arg(QString::fromLatin1(digest.toHex().left(32)));
}

QCoro::Task<std::optional<OfferArchiveSmtpSettings>> OfferArchiveMailOutbox::settingsOf(core::FirestorePathResolver tenant,
                                                                                        std::shared_ptr<cloud::SecretBox> secrets)
{
    QCoro::Task<cloud::DocumentSnapshot> readingConfig = tenant.offerArchiveEmailConfigDocument().get();
    const cloud::DocumentSnapshot config = co_await readingConfig;
    if (!config.exists())
        co_return std::nullopt;
    QCoro::Task<cloud::DocumentSnapshot> readingSecret = secretsDocument(tenant).get();
    const cloud::DocumentSnapshot secret = co_await readingSecret;
    QString password;
    const QString sealed = secret.get(kSealedPassword).toString();
    if (!sealed.isEmpty()) {
        try {
            password = secrets->open(sealed);
        } catch (const cloud::BackEndException &) {
            qDebug().noquote() << QStringLiteral("Offer archive email: the stored SMTP password cannot be opened; it has to be entered again");
        }
    }
    co_return OfferArchiveSmtpSettings::fromFirestore(config.data(), password);
}

QCoro::Task<OfferArchiveMailOutbox::Queued> OfferArchiveMailOutbox::request(cloud::DocumentStore store, core::FirestorePathResolver tenant,
                                                                             Request request)
{
    const cloud::DocumentReference offer = tenant.offersCollection().doc(request.offerId);
    const cloud::DocumentReference send = sendDocument(tenant, request.offerId);
    auto input = std::make_shared<RequestInput>();
    input->request = std::move(request);
    input->messageId = messageIdOf(tenant, input->request.offerId);
    input->atMs = nowMs();
    std::shared_ptr<const RequestInput> frozen = input;
    QCoro::Task<Queued> recording = store.runTransaction<Queued>([offer, send, frozen](cloud::Transaction &tx) {
        return stageRequest(tx, offer, send, frozen);
    });
    const Queued queued = co_await recording;
    co_return queued;
}

QCoro::Task<OfferArchiveMailOutbox::Fate> OfferArchiveMailOutbox::awaitFate(cloud::DocumentStore store, core::FirestorePathResolver tenant,
                                                                             QString offerId, qint64 number)
{
    const cloud::DocumentReference send = sendDocument(tenant, offerId);
    const cloud::DocumentReference offer = tenant.offersCollection().doc(offerId);
    const QDeadlineTimer deadline(kAnswerWaitMs);
    auto pause = std::chrono::milliseconds(20);
    for (;;) {
        QCoro::Task<cloud::DocumentSnapshot> readingSend = send.get();
        const cloud::DocumentSnapshot sendDoc = co_await readingSend;
        const QString state = sendDoc.get(kState).toString();
        if (state == kSent) {
            QCoro::Task<cloud::DocumentSnapshot> readingOffer = offer.get();
            const cloud::DocumentSnapshot offerDoc = co_await readingOffer;
            co_return fateOf(Fate::State::Sent, stampOf(offerDoc).isEmpty() ? sendDoc.get(kSentAt).toString() : stampOf(offerDoc));
        }
        if (state == kFailed) {
            if (sendDoc.get(kFailedReason).toString() == kNotConfigured)
                co_return fateOf(Fate::State::NotConfigured);
            co_return fateOf(Fate::State::Failed, {}, sendDoc.get(kFailedReason).toString());
        }
        if (state == kQueued) {
            QCoro::Task<cloud::DocumentSnapshot> readingAttempt = attemptDocument(send).get();
            const cloud::DocumentSnapshot attempt = co_await readingAttempt;
            if (attempt.exists() && attempt.get(QStringLiteral("request")).toInteger() >= number)
                co_return fateOf(Fate::State::Failed, {}, attempt.get(QStringLiteral("error")).toString());
        }
        if (deadline.hasExpired())
            co_return fateOf(Fate::State::InProgress);
        co_await QCoro::sleepFor(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(500));
    }
}

QCoro::Task<void> OfferArchiveMailOutbox::deliver(cloud::TriggerEvent event)
{
    // Only a request starts a try. The run's own writes (its stamp, a stamp taken back) start
    // this trigger too, and would send again at once, past the back-off a refusal earned.
    const auto requestsIn = [](const cloud::MapValue &fields) {
        const auto found = fields.find(kRequests);
        return found == fields.end() ? qint64(0) : found->second.toInteger();
    };
    if (event.deleted || (event.before && requestsIn(*event.before) >= requestsIn(event.after)))
        co_return;
    const cloud::DocumentStore store = event.store;
    const core::FirestorePathResolver tenant(store, event.params.at(QStringLiteral("companyId")), event.params.at(QStringLiteral("productId")));
    const QString offerId = event.params.at(QStringLiteral("offerId"));
    const cloud::DocumentReference send = sendDocument(tenant, offerId);
    const cloud::DocumentReference offer = tenant.offersCollection().doc(offerId);
    QCoro::Task<cloud::DocumentSnapshot> readingSend = send.get();
    const cloud::DocumentSnapshot sendDoc = co_await readingSend;
    const QString state = sendDoc.get(kState).toString();

    if (state == kCommitting) {
        // Its holder on another server settles it; this run looks again after the back-off, and
        // settles it itself once the holder's lease has run out.
        if (holderMayAnswer(sendDoc, store.sharedByServers()))
            fail(cloud::codes::kUnavailable, QStringLiteral("Another server is sending the archive e-mail of %1.").arg(offerId));
        // The back end stopped while the mail server had the whole message: it may have taken
        // it, so it is not sent again, and the offer keeps the stamp it got before the end.
        QCoro::Task<bool> keeping = settle(store, send, sendDoc.get(kToken).toString(), sentFields(sendDoc.get(kSentAt).toString(), true), true);
        const bool kept = co_await keeping;
        if (kept)
            qDebug().noquote() << QStringLiteral("Offer archive email of %1: the back end stopped before the mail server answered; kept as "
                                                 "sent, not mailed again")
                                      .arg(offerId);
        co_return;
    }
    if (state != kQueued)
        co_return;

    const qint64 number = sendDoc.get(kRequests).toInteger();
    // Without the deployment's box the password cannot be opened: a failed run, tried again.
    if (!event.secrets)
        throw std::logic_error("The trigger registry was given no box of secrets.");
    QCoro::Task<std::optional<OfferArchiveSmtpSettings>> readingSettings =
        settingsOf(tenant, event.secrets);
    const std::optional<OfferArchiveSmtpSettings> settings = co_await readingSettings;
    if (!settings || !settings->canSend()) {
        cloud::MapValue failed;
        failed[kState] = kFailed;
        failed[kFailedReason] = kNotConfigured;
        QCoro::Task<void> finishing = finishAs(store, send, failed);
        co_await finishing;
        co_return;
    }
    QCoro::Task<cloud::DocumentSnapshot> readingOffer = offer.get();
    const cloud::DocumentSnapshot offerDoc = co_await readingOffer;
    QCoro::Task<std::optional<QByteArray>> readingPdf = pdfOf(send, sendDoc.get(kPdfParts).toInteger());
    const std::optional<QByteArray> pdf = co_await readingPdf;
    if (!offerDoc.exists() || !pdf) {
        cloud::MapValue failed;
        failed[kState] = kFailed;
        failed[kFailedReason] = offerDoc.exists() ? QStringLiteral("The offer's PDF is missing.") : QStringLiteral("The offer is not there.");
        QCoro::Task<void> finishing = finishAs(store, send, failed);
        co_await finishing;
        co_return;
    }

    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString stamp = OfferDateText::format(QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime));
    cloud::SmtpSender::Submission submission = settings->submission(messageFor(*settings, offerDoc, sendDoc, *pdf).build());
    submission.beforeEndOfData = stampBeforeTheEnd([store, offer, send, token, number, stamp]() -> QCoro::Task<bool> {
        return store.runTransaction<bool>([offer, send, token, number, stamp](cloud::Transaction &tx) {
            return stageStamp(tx, offer, send, token, number, stamp);
        });
    });
    QFuture<cloud::SmtpSender::Outcome> sending = submit(std::move(submission));
    const cloud::SmtpSender::Outcome outcome = co_await sending;
    if (outcome.certificateAccepted) {
        qDebug().noquote() << QStringLiteral("Offer archive email: the certificate of %1 failed verification and was accepted as the settings allow")
                                  .arg(settings->smtpHost);
    }
    if (outcome.sent) {
        QCoro::Task<bool> settling = settle(store, send, token, sentFields(stamp, false), true);
        co_await settling;
        co_return;
    }
    const bool refusedAtTheEnd = outcome.serverAnswer.startsWith(u'4') || outcome.serverAnswer.startsWith(u'5');
    if (outcome.endOfDataSent && !refusedAtTheEnd) {
        // The end went out and no answer came back: the server may have taken it.
        QCoro::Task<bool> keeping = settle(store, send, token, sentFields(stamp, true), true);
        co_await keeping;
        qDebug().noquote() << QStringLiteral("Offer archive email of %1: no answer after the end of the message (%2); kept as sent, not "
                                             "mailed again")
                                  .arg(offerId, outcome.error);
        co_return;
    }
    // Not taken: a stamp this run set goes again (also one that stood only after the mail's
    // thread stopped waiting for it), and the next try sends it.
    QCoro::Task<void> takingBack = takeBack(store, offer, send, token, stamp);
    co_await takingBack;
    QCoro::Task<void> recording = recordFailure(send, number, outcome.error);
    co_await recording;
    qDebug().noquote() << QStringLiteral("Offer archive email send failed: ") + outcome.error;
    fail(cloud::codes::kUnavailable, QStringLiteral("The mail server did not take the archive e-mail: ") + outcome.error);
}

void OfferArchiveMailOutbox::registerIn(cloud::TriggerRegistry &registry)
{
    registry.registerTrigger(kTrigger, kPattern, &deliver);
}

} // namespace features::offers
