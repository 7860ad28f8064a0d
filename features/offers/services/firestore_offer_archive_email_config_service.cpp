/*
 * Keeps the archive e-mail settings in a tenant document and leaves the SMTP password to the back
 * end. The full read builds on the readable one: the document comes first, with its password
 * fields reset, and then a callable says whether a password is set. Saving sends the password by
 * callable and merges the rest into the document.
 */
#include "features/offers/services/firestore_offer_archive_email_config_service.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_service.h"
#include "core/stores/app_settings.h"
#include "features/offers/backend/offer_archive_email_functions.h"

namespace features::offers {

namespace {

QCoro::Task<cloud::MapValue> callBackEnd(QString name, cloud::MapValue data)
{
    const cloud::FunctionCall callable = core::FirebaseService::instance().functions().callable(name);
    // The call is held in a local, so it stays alive in the coroutine frame until the answer
    // arrives.
    auto calling = callable.call(std::move(data));
    co_return co_await calling;
}

// A missing key or a value that is not a boolean reads as false, so an incomplete answer does not
// claim that a password is set.
bool boolOf(const cloud::MapValue &answer, const char *key)
{
    const auto it = answer.find(QString::fromLatin1(key));
    return it != answer.end() && it->second.isBoolean() && it->second.toBool();
}

} // namespace

FirestoreOfferArchiveEmailConfigService::FirestoreOfferArchiveEmailConfigService()
    : document_(&core::FirestorePathResolver::offerArchiveEmailConfigDocument)
{
}

FirestoreOfferArchiveEmailConfigService::FirestoreOfferArchiveEmailConfigService(DocumentSource documentSource)
    : document_(std::move(documentSource))
{
}

QCoro::Task<std::optional<OfferArchiveEmailConfig>> FirestoreOfferArchiveEmailConfigService::fetchReadable() const
{
    auto reading = document_.fetch(kFetchTimeout);
    std::optional<OfferArchiveEmailConfig> config = co_await reading;
    if (!config)
        co_return std::nullopt;
    // Whatever an old document still holds, a client never carries a password it did not type,
    // and only the back end says whether one is set.
    config->smtpPassword.clear();
    config->smtpPasswordSet = false;
    co_return config;
}

QCoro::Task<std::optional<OfferArchiveEmailConfig>> FirestoreOfferArchiveEmailConfigService::fetch() const
{
    auto reading = fetchReadable();
    std::optional<OfferArchiveEmailConfig> config = co_await reading;
    // Without settings there is nothing to attach the password state to, so the back end is not
    // asked.
    if (!config)
        co_return std::nullopt;
    auto asking = callBackEnd(OfferArchiveEmailFunctions::kGetOfferArchiveSmtpPasswordState, {});
    const cloud::MapValue answer = co_await asking;
    config->smtpPasswordSet = boolOf(answer, "passwordSet");
    co_return config;
}

QCoro::Task<void> FirestoreOfferArchiveEmailConfigService::save(OfferArchiveEmailConfig config) const
{
    // Resolved before the password is sent: without a tenant the call ends here and the password
    // does not leave the client either.
    auto opening = document_.open();
    const std::optional<cloud::DocumentReference> document = co_await opening;
    if (!document)
        co_return;
    // The password first: a refused one leaves the settings as they were.
    if (!config.smtpPassword.isEmpty()) {
        auto storing = callBackEnd(OfferArchiveEmailFunctions::kSetOfferArchiveSmtpPassword,
                                   {{QStringLiteral("password"), config.smtpPassword}});
        // A failure is thrown from here, which is what keeps the merge below from running.
        co_await storing;
    }
    auto writing = core::FirmDocument::merge(*document, config.toFirestore());
    co_await writing;
}

} // namespace features::offers
