/*
 * Answers the client's calls about the offer archive e-mail: one records a PDF for mailing and
 * waits to hear what became of it, the others report or change what is set up for sending. A
 * handler first finds the caller's firm through tenantOf and then works on that tenant's
 * documents. Reads through callerStore stand for the caller's own rights, so they come before
 * anything that depends on them. Expected outcomes, such as a pending discount request, come back
 * as a status, while bad arguments and failed sends leave as a BackEndException with a code.
 */
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/features_namespace.h"
#include "features/offers/backend/offer_function_caller.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/localization/label_translation.h"
#include "core/models/global_user.h"
#include "core/utils/invalid_argument_error.h"
#include "features/offers/backend/offer_archive_mail_outbox.h"
#include "features/offers/backend/offer_archive_pdf_check.h"
#include "features/offers/backend/offer_archive_smtp_settings.h"
#include "features/offers/domain/offer_date_text.h"

#include <optional>

namespace features::offers {

namespace {

// Field of the secrets document. Its text is only tested for emptiness here and never put into an
// answer.
const QString kSealedPassword = QStringLiteral("smtpPasswordSealed");
// Field of the settings document that mirrors whether a password is stored. The answers use the
// different key "passwordSet".
const QString kPasswordSet = QStringLiteral("smtpPasswordSet");
// A one-page offer PDF is far below this; anything larger is not one.
constexpr qsizetype kMaxPdfBytes = 20 * 1024 * 1024;

// Being noreturn lets a coroutine end on this call, as tenantOf's catch block and the end of
// sendOfferArchiveEmail do, without a co_return after it.
[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// A missing key and a null value count alike: an error when required, otherwise an empty text. A
// value of another type fails even when the argument is optional. An empty text passes even when
// required, and setOfferArchiveSmtpPassword relies on that to remove the password.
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

// A code that canonicalises to nothing falls back to the current language instead of failing the
// call.
QString languageArgument(const cloud::MapValue &data)
{
    const QString language = core::LabelTranslation::canonicalLanguageCode(textArgument(data, "language", false));
    return language.isEmpty() ? core::LabelTranslation::currentLanguage() : language;
}

// The caller's firm, from its own account record as the rules let it read it.
QCoro::Task<core::FirestorePathResolver> tenantOf(cloud::CallableRequest request)
{
    const std::optional<core::GlobalUser> user = co_await activeCallerAccount(request);
    // The resolver throws when it rejects the account's company or product id. Translated here,
    // that reaches the client as a denied permission, not as a bad argument it never sent.
    try {
        co_return core::FirestorePathResolver(request.store, user->companyId(), user->productId());
    } catch (const core::InvalidArgumentError &) {
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller belongs to no firm."));
    }
}

// Only managers and the root read the archive settings; that read decides who may touch them.
QCoro::Task<void> requireSettingsAccess(cloud::CallableRequest request, core::FirestorePathResolver tenant)
{
    // The snapshot is dropped because only the rules' verdict matters, and a refusal ends the
    // calling handler at this await. Existence is not checked, so a password can be stored before
    // the firm has any settings document.
    co_await request.callerStore.doc(tenant.offerArchiveEmailConfigDocument().path()).get();
}

// True when a discount request of the offer still waits for an answer: the offer's deliverables
// wait with it. A request without a status counts as pending, as its readers take it.
QCoro::Task<bool> hasPendingDiscountRequest(core::FirestorePathResolver tenant, QString offerId)
{
    // The query filters by offer only and the status is judged in code, since a Firestore filter
    // on status would leave out requests that lack the field.
    const cloud::QuerySnapshot requests =
        co_await tenant.discountRequestsCollection().whereEqualTo(QStringLiteral("offerId"), offerId).get();
    for (const cloud::DocumentSnapshot &request : requests.docs()) {
        // Anything outside these three counts as pending, an unknown status included. With the
        // statuses "completed" and "" the second one makes the result true.
        static const QStringList answered{QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("rejected")};
        if (!answered.contains(request.get(QStringLiteral("status")).toString()))
            co_return true;
    }
    co_return false;
}

// A stamp that does not parse becomes an empty value, so a malformed text does not fail the
// answer.
cloud::Value stampValue(const QString &stamp)
{
    const std::optional<QDateTime> at = OfferDateText::tryParse(stamp);
    return at ? cloud::Value(cloud::Timestamp::fromDateTime(*at)) : cloud::Value();
}

// The "sent" flag is derived from the status so the two cannot disagree: "already-sent" gives
// false. Without a stamp the timestamp key is left out altogether.
cloud::MapValue statusAnswer(const char *status, const QString &stamp = {})
{
    cloud::MapValue answer{{QStringLiteral("status"), QString::fromLatin1(status)}, {QStringLiteral("sent"), qstrcmp(status, "sent") == 0}};
    if (!stamp.isEmpty())
        answer[QStringLiteral("archiveEmailSentAt")] = stampValue(stamp);
    return answer;
}

// The values are matched to the fields by position, and several are plain texts, so swapping
// offerId and language would still compile.
OfferArchiveMailOutbox::Request outboxRequest(const QString &offerId, const QString &language, const QByteArray &pdf, const QString &uid)
{
    return OfferArchiveMailOutbox::Request{offerId, language, pdf, uid};
}

// The checks run from cheap to costly: arguments before any read, then visibility, pending
// requests and settings. Each early way out lies before the outbox request, so a refused or
// deferred call leaves no mail behind.
QCoro::Task<cloud::MapValue> sendOfferArchiveEmail(cloud::CallableRequest request)
{
    const QString offerId = textArgument(request.data, "offerId", true);
    const QString language = languageArgument(request.data);
    const auto pdfArgument = request.data.find(QStringLiteral("pdf"));
    // The type is tested before toBytes() is called, and empty bytes are refused like a missing
    // argument.
    if (pdfArgument == request.data.end() || !pdfArgument->second.isBytes() || pdfArgument->second.toBytes().isEmpty())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" must hold the PDF's bytes."));
    const QByteArray pdf = pdfArgument->second.toBytes();
    // Exactly 20,971,520 bytes still pass. The size is tested before the PDF check so that an
    // oversized upload is not examined.
    if (pdf.size() > kMaxPdfBytes)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" is larger than an offer PDF can be."));
    if (!OfferArchivePdfCheck::isPdfWithPages(pdf))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("\"pdf\" is not a PDF document with pages."));
    try {
        // Must precede doc(offerId) below, where the client's text becomes a segment of a document
        // path.
        core::FirestorePathResolver::validateSegment(QStringLiteral("offerId"), offerId);
    } catch (const core::InvalidArgumentError &e) {
        fail(cloud::codes::kInvalidArgument, e.message());
    }

    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    // This reference belongs to the tenant's store and serves only for its path; the read itself
    // goes through callerStore.
    const cloud::DocumentReference offer = tenant.offersCollection().doc(offerId);
    // The offers rule decides, for the caller, whether it sees this offer.
    const cloud::DocumentSnapshot seen = co_await request.callerStore.doc(offer.path()).get();
    if (!seen.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("The offer is not there."));

    // Has to be settled before the mail is recorded, because the outbox sends a recorded mail
    // without asking this handler again.
    const bool deferred = co_await hasPendingDiscountRequest(tenant, offerId);
    if (deferred)
        co_return statusAnswer("deferred");
    QCoro::Task<std::optional<OfferArchiveSmtpSettings>> readingSettings = OfferArchiveMailOutbox::settingsOf(tenant, request.secrets);
    const std::optional<OfferArchiveSmtpSettings> settings = co_await readingSettings;
    if (!settings || !settings->canSend())
        co_return statusAnswer("not-configured");

    // Recorded with this call's own commit; the outbox's trigger mails it once that stands.
    QCoro::Task<OfferArchiveMailOutbox::Queued> recording =
        OfferArchiveMailOutbox::request(request.store, tenant, outboxRequest(offerId, language, pdf, request.caller.uid));
    const OfferArchiveMailOutbox::Queued queued = co_await recording;
    // Nothing was queued in this case, so there is no fate to wait for. The answer carries a
    // timestamp only if sentAt is not empty.
    if (queued.state == OfferArchiveMailOutbox::Queued::State::AlreadySent)
        co_return statusAnswer("already-sent", queued.sentAt);
    QCoro::Task<OfferArchiveMailOutbox::Fate> awaiting = OfferArchiveMailOutbox::awaitFate(request.store, tenant, offerId, queued.number);
    const OfferArchiveMailOutbox::Fate fate = co_await awaiting;
    // Every state but Failed returns from within the switch; Failed breaks out to the exception
    // below. A new state without a case would end up there too and be reported as a mail server
    // failure.
    switch (fate.state) {
    case OfferArchiveMailOutbox::Fate::State::Sent:
        // Mailed now; by another request's run when this one joined it at its end.
        co_return statusAnswer(queued.state == OfferArchiveMailOutbox::Queued::State::Joined ? "already-sent" : "sent", fate.sentAt);
    case OfferArchiveMailOutbox::Fate::State::NotConfigured:
        co_return statusAnswer("not-configured");
    case OfferArchiveMailOutbox::Fate::State::InProgress:
        co_return statusAnswer("in-progress");
    case OfferArchiveMailOutbox::Fate::State::Failed:
        break;
    }
    // The outbox tries again by itself; the caller learns why this try failed.
    fail(cloud::codes::kUnavailable, QStringLiteral("The mail server did not take the archive e-mail: ") + fate.error);
}

// An empty password yields an empty map, which the caller must not write; it deletes the secrets
// document instead. Otherwise only the sealed form goes into the map, with who changed it and the
// server's time.
cloud::MapValue sealedPassword(const cloud::CallableRequest &request, const QString &password)
{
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

QCoro::Task<cloud::MapValue> setOfferArchiveSmtpPassword(cloud::CallableRequest request)
{
    const QString password = textArgument(request.data, "password", true);
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    // Must stay ahead of both writes, which go through the tenant's references and not through
    // callerStore.
    co_await requireSettingsAccess(request, tenant);
    const bool set = !password.isEmpty();
    // Built outside the awaits: GCC 12 cannot keep brace-initialised maps in a coroutine frame.
    const cloud::MapValue secret = sealedPassword(request, password);
    const cloud::MapValue flag = passwordSetFlag(set);
    // Setting without merge replaces the whole secrets document, so nothing of a former password
    // stays beside the new one.
    if (set)
        co_await OfferArchiveMailOutbox::secretsDocument(tenant).set(secret);
    else
        co_await OfferArchiveMailOutbox::secretsDocument(tenant).deleteDocument();
    // Merging touches the flag alone; a plain set would wipe the other settings kept in this
    // document.
    co_await tenant.offerArchiveEmailConfigDocument().set(flag, cloud::SetOptions::merge());
    co_return passwordAnswer(set);
}

// Any member may learn whether the archive e-mail would go out, and nothing more: the settings
// themselves stay the root's.
QCoro::Task<cloud::MapValue> getOfferArchiveEmailState(cloud::CallableRequest request)
{
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    QCoro::Task<std::optional<OfferArchiveSmtpSettings>> readingSettings = OfferArchiveMailOutbox::settingsOf(tenant, request.secrets);
    const std::optional<OfferArchiveSmtpSettings> settings = co_await readingSettings;
    cloud::MapValue answer;
    // The same test as in sendOfferArchiveEmail, and the two must stay alike. It knows nothing of
    // a single offer, so a send can still be "deferred" although this says true.
    answer[QStringLiteral("enabled")] = settings.has_value() && settings->canSend();
    co_return answer;
}

QCoro::Task<cloud::MapValue> getOfferArchiveSmtpPasswordState(cloud::CallableRequest request)
{
    const core::FirestorePathResolver tenant = co_await tenantOf(request);
    co_await requireSettingsAccess(request, tenant);
    // Answers from the stored secret itself, not from the flag in the settings document, and does
    // not unseal it.
    const cloud::DocumentSnapshot secret = co_await OfferArchiveMailOutbox::secretsDocument(tenant).get();
    co_return passwordAnswer(!secret.get(kSealedPassword).toString().isEmpty());
}

} // namespace

// The names are what clients call by, so changing one breaks the clients that still use it.
void OfferArchiveEmailFunctions::registerIn(cloud::BackEndRegistry &registry)
{
    cloud::FunctionRegistry &callables = registry.callables();
    callables.registerCallable(kSendOfferArchiveEmail, &sendOfferArchiveEmail);
    callables.registerCallable(kGetOfferArchiveEmailState, &getOfferArchiveEmailState);
    callables.registerCallable(kSetOfferArchiveSmtpPassword, &setOfferArchiveSmtpPassword);
    callables.registerCallable(kGetOfferArchiveSmtpPasswordState, &getOfferArchiveSmtpPasswordState);
    // The callable only records the mail; without its trigger nothing would ever send it.
    OfferArchiveMailOutbox::registerIn(registry.triggers());
}

} // namespace features::offers
