#include "features/offers/services/offer_archive_email_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/stores/app_settings.h"
#include "core/utils/error_description.h"
#include "features/offers/services/offer_archive_email_callables.h"

#include <QDebug>

namespace features::offers {

OfferArchiveEmailService &OfferArchiveEmailService::instance()
{
    static OfferArchiveEmailService service;
    return service;
}

QCoro::Task<std::optional<Offer>> OfferArchiveEmailService::sendArchiveEmailIfConfigured(Offer offer, QByteArray pdfBytes)
{
    if (!core::FirebaseBootstrap::isInitialized())
        co_return std::nullopt;

    std::optional<OfferArchiveEmailConfig> config;
    try {
        auto fetching = configService_.fetch();
        config = co_await fetching;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email config fetch failed: ") + core::describeError(std::current_exception());
        co_return std::nullopt;
    }
    if (!config || !config->canSend())
        co_return std::nullopt;

    cloud::MapValue answer;
    try {
        auto sending = OfferArchiveEmailCallables::call(
            OfferArchiveEmailCallables::sendArchiveEmailName(),
            {{QStringLiteral("offerId"), offer.id},
             {QStringLiteral("pdf"), cloud::Value::fromBytes(pdfBytes)},
             {QStringLiteral("language"), core::AppSettings::instance().locale()}});
        answer = co_await sending;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Offer archive email send failed: ") + core::describeError(std::current_exception());
        co_return std::nullopt;
    }
    const auto stamp = answer.find(QStringLiteral("archiveEmailSentAt"));
    if (stamp == answer.end() || !stamp->second.isTimestamp())
        co_return std::nullopt;
    co_return offer.withArchiveEmailSentAt(stamp->second.toVariant().toDateTime().toLocalTime());
}

} // namespace features::offers
