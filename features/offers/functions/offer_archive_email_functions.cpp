/*
 * Serves the callable functions that mail an offer's PDF to the firm's archive and manage the SMTP
 * password used for it. Each call first finds the caller's firm. Reads through `callerStore` are
 * made under the caller's own rights and act as the access check, while `store` does the work the
 * caller may have no rights for, such as loading the mail settings. A send claims a guard document
 * before the mail goes out and then completes or releases it, so that repeated calls for one offer
 * do not send twice.
 */
#include "features/offers/functions/offer_archive_email_functions.h"
#include "features/features_namespace.h"
#include "features/offers/functions/offer_function_caller.h"

#include "cloud/accounts/run_on_worker.h"
#include "cloud/accounts/smtp_sender.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/localization/label_translation.h"
#include "core/models/global_user.h"
#include "core/utils/app_clock.h"
#include "core/utils/invalid_argument_error.h"
#include "features/offers/functions/offer_archive_mail_message.h"
#include "features/offers/functions/offer_archive_pdf_check.h"
#include "features/offers/functions/offer_archive_send_guard.h"
#include "features/offers/functions/offer_archive_smtp_settings.h"
#include "features/offers/models/offer_date_text.h"
#include "features/offers/services/offer_pdf_file_name.h"

#include <QCoroFuture>
#include <QDebug>
#include <QRegularExpression>

#include <optional>

namespace features::offers {

namespace {

// The sealed text lives in the secrets document; the configuration document only gets the flag
// that a password is set.
const QString kSealedPassword = QStringLiteral("smtpPasswordSealed");
const QString kPasswordSet = QStringLiteral("smtpPasswordSet");
// A one-page offer PDF is far below this; anything larger is not one.
constexpr qsizetype kMaxPdfBytes = 20 * 1024 * 1024;

// Throws and does not return, so the checks below need no return after it.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// Null counts as missing. An empty text passes even when `required` is set, which
// setOfferArchiveSmtpPassword relies on to clear the password.
QString textArgument(const cloud::MapValue &data, const char *key, bool required)
{
    const auto found = data.find(QString::fromLatin1(key));
    if (found == data.end() || found->second.isNull()) {
        if (required)
            fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" is missing.").arg(QLatin1String(key)));
        return {};
    }
    if (!found->second.isString())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"%1\" must be a text.").arg(QLatin1String(key)));
    return found->second.toString();
}

QString languageArgument(const cloud::MapValue &data)
{
    // A missing language, or one that canonicalises to an empty code, falls back to the current
    // language.
    const QString language = core::LabelTranslation::canonicalLanguageCode(textArgument(data, "language", false));
    return language.isEmpty() ? core::LabelTranslation::currentLanguage() : language;
}

qint64 nowMicros()
{
    return core::AppClock::instance().nowMicroseconds();
}

// The caller's firm, from its own account record as the rules let it read it.
QCoro::Task<core::FirestorePathResolver> tenantOf(cloud::CallableRequest request)
{
    const std::optional<core::GlobalUser> user = co_await activeCallerAccount(request);
    // An account whose firm or product id makes no valid path is answered as a refused permission
    // and not as a bad argument, since the caller did not send those ids.
    try {
        co_return core::FirestorePathResolver(request.store, user->companyId(), user->productId());
    } catch (const core::InvalidArgumentError &) {
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller belongs to no firm."));
    }
}

// Only managers and the root read the archive settings; that read decides who may touch them.
QCoro::Task<void> requireSettingsAccess(cloud::CallableRequest request, core::FirestorePathResolver tenant)
{
    // The snapshot is dropped: the read is made for its access check alone, so it has to go
    // through `callerStore`.
    co_await request.callerStore.doc(tenant.offerArchiveEmailConfigDocument().path()).get();
}

cloud::DocumentReference secretsDocument(const core::FirestorePathResolver &tenant)
{
    // Kept apart from the configuration document, so reading the settings does not bring the
    // sealed password along.
    return tenant.companyDocument().collection(QStringLiteral("offer_archive_secrets")).doc(QStringLiteral("settings"));
}

// The settings with the password opened; none without a settings document.
QCoro::Task<std::optional<OfferArchiveSmtpSettings>> loadSettings(cloud::CallableRequest request, core::FirestorePathResolver tenant)
{
    // Reads with the firm's store and checks no rights itself. Callers that hand out or change
    // settings must call requireSettingsAccess first; the others may pass on only what a member
    // may know.
    const cloud::DocumentSnapshot config = co_await tenant.offerArchiveEmailConfigDocument().get();
    if (!config.exists())
        co_return std::nullopt;
    const cloud::DocumentSnapshot secret = co_await secretsDocument(tenant).get();
    QString password;
    const QString sealed = secret.get(kSealedPassword).toString();
    if (!sealed.isEmpty()) {
        // A password that cannot be opened does not fail the call: the settings are still
        // returned, with an empty password, and canSend judges them as they are.
        try {
            password = request.secrets->open(sealed);
        } catch (const cloud::BackEndException &) {
            qDebug().noquote() << QStringLiteral("Offer archive email: the stored SMTP password cannot be opened; it has to be entered again");
        }
    }
    co_return OfferArchiveSmtpSettings::fromFirestore(config.data(), password);
}

// True when a discount request of the offer still waits for an answer: the offer's deliverables
// wait with it. A request without a status counts as pending, as its readers take it.
QCoro::Task<bool> hasPendingDiscountRequest(core::FirestorePathResolver tenant, QString offerId)
{
    const cloud::QuerySnapshot requests =
        co_await tenant.discountRequestsCollection().whereEqualTo(QStringLiteral("offerId"), offerId).get();
    for (const cloud::DocumentSnapshot &request : requests.docs()) {
        static const QStringList answered{QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("rejected")};
        // Tested against the answered states, so an unknown status holds the e-mail back just as a
        // missing one does.
        if (!answered.contains(request.get(QStringLiteral("status")).toString()))
            co_return true;
    }
    co_return false;
}

// The mail library blocks, so it runs on a worker. A plain function, not a coroutine: GCC 12
// destroys a coroutine's class-type parameter twice when the coroutine ends in `co_return
// co_await`.
QFuture<cloud::SmtpSender::Outcome> submit(cloud::SmtpSender::Submission submission)
{
    // The submission is captured by copy, so the worker does not depend on the caller's object.
    return cloud::runOnWorker([submission]() { return cloud::SmtpSender::submit(submission); });
}

// Called before the outcome's `sent` is tested, so an accepted certificate is logged for failed
// sends too.
void warnIfCertificateAccepted(const cloud::SmtpSender::Outcome &outcome, const OfferArchiveSmtpSettings &settings)
{
    if (outcome.certificateAccepted) {
        qDebug().noquote() << QStringLiteral("Offer archive email: the certificate of %1 failed verification and was accepted as the settings allow")
                                  .arg(settings.smtpHost);
    }
}

cloud::Value stampValue(const QString &stamp)
{
    const std::optional<QDateTime> at = OfferDateText::tryParse(stamp);
    // A stamp that cannot be read becomes a null value and does not fail the call.
    return at ? cloud::Value(cloud::Timestamp::fromDateTime(*at)) : cloud::Value();
}

// The attachment's name, made here from the offer as stored: the name a client sends is never
// used, so no caller can have the firm's archive receive a file under a name of its choosing.
QString attachmentName(const cloud::DocumentSnapshot &offer, const QString &language)
{
    try {
        const QString name = buildOfferSharePdfFileName(Offer::fromDocument(offer), language);
        // The ending ".pdf" alone takes four characters, so a usable name must be longer.
        if (name.size() > 4)
            return name;
    } catch (const std::exception &) {
        // An offer that does not read as one still has its number.
    }
    QString number = offer.get(QStringLiteral("offerNumber")).toString();
    // Keeps only characters that are plain in a file name: "1A/2 b" becomes "1A2b.pdf". If nothing
    // is left, the document id is the name.
    number.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z_-]")));
    return (number.isEmpty() ? offer.id() : number) + QStringLiteral(".pdf");
}

// The answer for each outcome in which this call sent nothing, yet did not fail.
cloud::MapValue statusAnswer(const char *status)
{
    return {{QStringLiteral("status"), QString::fromLatin1(status)}, {QStringLiteral("sent"), false}};
}

// Checks the arguments, then the caller's access, then whether a send is due, and only then claims
// the guard and sends. The early answers come before the claim, so a deferred or unconfigured send
// leaves no claim behind and can simply be called again later.
QCoro::Task<cloud::MapValue> sendOfferArchiveEmail(cloud::CallableRequest request)
{
    const QString offerId = textArgument(request.data, "offerId", true);
    const QString language = languageArgument(request.data);
    const auto pdfArgument = request.data.find(QStringLiteral("pdf"));
    if (pdfArgument == request.data.end() || !pdfArgument->second.isBytes() || pdfArgument->second.toBytes().isEmpty())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" must hold the PDF's bytes."));
    const QByteArray pdf = pdfArgument->second.toBytes();
    // The size is tested before the PDF check, so an oversized file is not parsed.
    if (pdf.size() > kMaxPdfBytes)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" is larger than an offer PDF can be."));
    if (!OfferArchivePdfCheck::isPdfWithPages(pdf))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" is not a PDF document with pages."));
    // The id comes from the client and becomes part of document paths below, so it has to be a
    // valid path segment first.
    try {
        core::FirestorePathResolver::validateSegment(QStringLiteral("offerId"), offerId);
    } catch (const core::InvalidArgumentError &e) {
        fail(cloud::codes::kInvalidArgument, e.message());
    }

    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    const cloud::DocumentReference offer = tenant.offersCollection().doc(offerId);
    // The offers rule decides, for the caller, whether it sees this offer.
    const cloud::DocumentSnapshot seen = co_await request.callerStore.doc(offer.path()).get();
    // The same snapshot later gives the number, the customer and the file name, so the mail shows
    // the offer as it was at this check.
    if (!seen.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("The offer is not there."));

    const bool deferred = co_await hasPendingDiscountRequest(tenant, offerId);
    if (deferred)
        co_return statusAnswer("deferred");
    const std::optional<OfferArchiveSmtpSettings> settings = co_await loadSettings(request, tenant);
    if (!settings || !settings->canSend())
        co_return statusAnswer("not-configured");

    // The guard's id is the offer's id, so all calls for one offer meet at the same document.
    const cloud::DocumentReference guard = tenant.productRootDocument().collection(QStringLiteral("offer_archive_sends")).doc(offerId);
    // Microseconds; the claim and the message date take milliseconds, hence the division by 1000.
    const qint64 startedAt = nowMicros();
    const OfferArchiveSendGuard::Claim claim =
        co_await OfferArchiveSendGuard::claim(request.store, offer, guard, request.caller.uid, startedAt / 1000);
    // Another call holds the claim, so this one leaves the guard alone and does not release it.
    if (claim.outcome == OfferArchiveSendGuard::Outcome::InProgress)
        co_return statusAnswer("in-progress");
    if (claim.outcome == OfferArchiveSendGuard::Outcome::AlreadySent) {
        cloud::MapValue answer = statusAnswer("already-sent");
        // The time is left out of the answer when the guard has none.
        if (!claim.sentAt.isEmpty())
            answer[QStringLiteral("archiveEmailSentAt")] = stampValue(claim.sentAt);
        co_return answer;
    }

    // Number and customer come from the stored offer and not from the request.
    const QString number = seen.get(QStringLiteral("offerNumber")).toString();
    const QString customer = seen.get(QStringLiteral("customerTitle")).toString();
    OfferArchiveMailMessage message;
    message.fromEmail = settings->fromEmail;
    message.recipients = settings->recipientEmails;
    message.subject = core::LabelTranslation::translate(QStringLiteral("offer_archive_email_subject"), language)
                          .replace(QStringLiteral("{number}"), number);
    // The customer is filled in last, so a title that happens to contain "{number}" is left as
    // written.
    message.body = core::LabelTranslation::translate(QStringLiteral("offer_archive_email_body"), language)
                       .replace(QStringLiteral("{number}"), number)
                       .replace(QStringLiteral("{customer}"), customer);
    message.pdf = pdf;
    message.pdfFileName = attachmentName(seen, language);
    message.date = QDateTime::fromMSecsSinceEpoch(startedAt / 1000);

    // The message is built before submit is called; only the exchange with the mail server runs on
    // the worker.
    QFuture<cloud::SmtpSender::Outcome> sending = submit(settings->submission(message.build()));
    const cloud::SmtpSender::Outcome outcome = co_await sending;
    warnIfCertificateAccepted(outcome, *settings);
    if (!outcome.sent) {
        // The release has to come before fail, which throws: a claim left in place would block the
        // next attempt. The token names the claim this call took.
        co_await OfferArchiveSendGuard::release(request.store, guard, claim.token);
        qDebug().noquote() << QStringLiteral("Offer archive email send failed: ") + outcome.error;
        fail(cloud::codes::kUnavailable, QStringLiteral("The mail server did not take the archive e-mail: ") + outcome.error);
    }

    // The clock is read again, so the stamp tells when the server had taken the mail and not when
    // the call began.
    const QDateTime sentAt = QDateTime::fromMSecsSinceEpoch(nowMicros() / 1000, Qt::LocalTime);
    const QString stamp = OfferDateText::format(sentAt);
    // Recorded only after a successful send. The answer is made from the same stamp text, so the
    // client gets the time that was recorded.
    co_await OfferArchiveSendGuard::complete(request.store, offer, guard, stamp);
    cloud::MapValue answer{{QStringLiteral("status"), QStringLiteral("sent")},
                           {QStringLiteral("sent"), true},
                           {QStringLiteral("archiveEmailSentAt"), stampValue(stamp)}};
    co_return answer;
}

cloud::MapValue sealedPassword(const cloud::CallableRequest &request, const QString &password)
{
    // An empty password gives an empty map, which the caller does not store: it deletes the
    // document instead.
    if (password.isEmpty())
        return {};
    return {{kSealedPassword, request.secrets->seal(password)},
            {QStringLiteral("updatedByUserId"), request.caller.uid},
            {QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp()}};
}

cloud::MapValue passwordSetFlag(bool set)
{
    return {{kPasswordSet, set}};
}

cloud::MapValue passwordAnswer(bool set)
{
    return {{QStringLiteral("passwordSet"), set}};
}

// Stores a new password, or removes the stored one when the text is empty. A missing or null
// password is refused, so leaving the argument out cannot clear it by mistake.
QCoro::Task<cloud::MapValue> setOfferArchiveSmtpPassword(cloud::CallableRequest request)
{
    const QString password = textArgument(request.data, "password", true);
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    // Must stay ahead of the writes: they go through the firm's store, where the caller's own
    // rights are not asked.
    co_await requireSettingsAccess(request, tenant);
    const bool set = !password.isEmpty();
    // Built outside the awaits: GCC 12 cannot keep brace-initialised maps in a coroutine frame.
    const cloud::MapValue secret = sealedPassword(request, password);
    const cloud::MapValue flag = passwordSetFlag(set);
    if (set)
        co_await secretsDocument(tenant).set(secret);
    else
        co_await secretsDocument(tenant).deleteDocument();
    // Written after the secret, so the flag does not announce a password before it is stored.
    // Merging keeps the other settings; a plain set would replace the whole document. It also
    // creates a missing document, so a configuration can exist that holds nothing but this flag.
    co_await tenant.offerArchiveEmailConfigDocument().set(flag, cloud::SetOptions::merge());
    co_return passwordAnswer(set);
}

// Any member may learn whether the archive e-mail would go out, and nothing more: the settings
// themselves stay the root's.
QCoro::Task<cloud::MapValue> getOfferArchiveEmailState(cloud::CallableRequest request)
{
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    const std::optional<OfferArchiveSmtpSettings> settings = co_await loadSettings(request, tenant);
    cloud::MapValue answer;
    // One boolean covers both missing settings and incomplete ones, so the caller cannot tell
    // which it is.
    answer[QStringLiteral("enabled")] = settings.has_value() && settings->canSend();
    co_return answer;
}

QCoro::Task<cloud::MapValue> getOfferArchiveSmtpPasswordState(cloud::CallableRequest request)
{
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    co_await requireSettingsAccess(request, tenant);
    const cloud::DocumentSnapshot secret = co_await secretsDocument(tenant).get();
    // Looks at the sealed text itself and not at the flag. It is not opened here, so true means
    // that a password is stored, not that it still can be opened.
    co_return passwordAnswer(!secret.get(kSealedPassword).toString().isEmpty());
}

} // namespace

// Binds each callable's name to its handler.
void OfferArchiveEmailFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kSendOfferArchiveEmail, &sendOfferArchiveEmail);
    registry.registerCallable(kGetOfferArchiveEmailState, &getOfferArchiveEmailState);
    registry.registerCallable(kSetOfferArchiveSmtpPassword, &setOfferArchiveSmtpPassword);
    registry.registerCallable(kGetOfferArchiveSmtpPasswordState, &getOfferArchiveSmtpPasswordState);
}

} // namespace features::offers
