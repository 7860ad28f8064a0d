#include "features/offers/services/offer_archive_email_service.h"
#include "features/features_namespace.h"

#include "cloud/firebase_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/stores/app_settings.h"
#include "core/utils/error_description.h"
#include "features/offers/functions/offer_archive_email_functions.h"
#include "features/offers/models/offer_date_text.h"
#include "features/offers/services/offer_pdf_file_name.h"

#include <QDebug>

namespace features::offers {

namespace {

enum class Precheck { send, skip, askBackEnd };

} // namespace

OfferArchiveEmailService &OfferArchiveEmailService::instance()
{
    static OfferArchiveEmailService service;
    return service;
}

QCoro::Task<std::optional<Offer>> OfferArchiveEmailService::sendArchiveEmailIfConfigured(Offer offer, QByteArray pdfBytes)
{
    if (!core::FirebaseBootstrap::isInitialized())
        co_return std::nullopt;

    // The readable settings spare the upload of a PDF that could not be sent. Whether a password
    // is stored only the back end knows; it answers "not-configured" without one. A member whose
    // role may not read the settings leaves the whole decision to the back end.
    Precheck precheck = Precheck::skip;
    try {
        auto fetching = configService_.fetchReadable();
        std::optional<OfferArchiveEmailConfig> config = co_await fetching;
        if (config) {
            config->smtpPasswordSet = true;
            precheck = config->canSend() ? Precheck::send : Precheck::skip;
        }
    } catch (const cloud::FirebaseException &e) {
        if (e.code() == QLatin1String("permission-denied")) {
            precheck = Precheck::askBackEnd;
        } else {
            qDebug().noquote() << QStringLiteral("Offer archive email config fetch failed: ")
                    + core::describeError(std::current_exception());
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email config fetch failed: ")
                + core::describeError(std::current_exception());
    }
    if (precheck == Precheck::skip)
        co_return std::nullopt;

    cloud::MapValue answer;
    try {
        const QString language = core::AppSettings::instance().locale();
        const cloud::HttpsCallable callable =
            core::FirebaseService::instance().functions().httpsCallable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail);
        auto sending = callable.call({
            {QStringLiteral("productId"), core::FirestoreScope::active().productId()},
            {QStringLiteral("offerId"), offer.id},
            {QStringLiteral("pdf"), cloud::Value::fromBytes(pdfBytes)},
            {QStringLiteral("fileName"), buildOfferSharePdfFileName(offer, language)},
            {QStringLiteral("language"), language},
        });
        answer = co_await sending;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email send failed: ")
                + core::describeError(std::current_exception());
        co_return std::nullopt;
    }
    // "sent" now, or "already-sent" by an overlapping trigger: either way the offer is archived
    // and carries the stamp the back end stored.
    const auto stamp = answer.find(QStringLiteral("archiveEmailSentAt"));
    if (stamp == answer.end())
        co_return std::nullopt;
    std::optional<QDateTime> sentAt;
    if (stamp->second.isTimestamp())
        sentAt = stamp->second.toVariant().toDateTime().toLocalTime();
    else if (stamp->second.isString())
        sentAt = OfferDateText::tryParse(stamp->second.toString());
    if (!sentAt || !sentAt->isValid())
        co_return std::nullopt;
    co_return offer.withArchiveEmailSentAt(*sentAt);
}

} // namespace features::offers
