#include "features/offers/services/offer_archive_email_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/stores/app_settings.h"
#include "core/utils/error_description.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/domain/offer_date_text.h"

#include <QDebug>

namespace features::offers {

namespace {

cloud::FunctionCall callable(const QString &name)
{
    return core::FirebaseService::instance().functions().callable(name);
}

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

    // Whether the archive is on (settings complete, switched on, a password stored) only the
    // back end knows in full; asking it first spares the upload of a PDF that would not be sent.
    bool enabled = false;
    try {
        auto asking = callable(OfferArchiveEmailFunctions::kGetOfferArchiveEmailState).call();
        const cloud::MapValue state = co_await asking;
        const auto found = state.find(QStringLiteral("enabled"));
        enabled = found != state.end() && found->second.isBoolean() && found->second.toBool();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email config fetch failed: ")
                + core::describeError(std::current_exception());
    }
    if (!enabled)
        co_return std::nullopt;

    cloud::MapValue answer;
    try {
        // The back end names the attachment from the stored offer.
        const QString language = core::AppSettings::instance().locale();
        auto sending = callable(OfferArchiveEmailFunctions::kSendOfferArchiveEmail).call({
            {QStringLiteral("productId"), core::FirestoreScope::active().productId()},
            {QStringLiteral("offerId"), offer.id},
            {QStringLiteral("pdf"), cloud::Value::fromBytes(pdfBytes)},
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
