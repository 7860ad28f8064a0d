/*
 * Tells outages from other errors by their code and picks the sentence for a change that failed.
 * The choice hangs on whether NetworkController gives a server address: without one, the text
 * names no server and the outcome is never called unconfirmed.
 */
#include "core/services/backend_outage.h"

#include "cloud/back_end_exception.h"
#include "core/localization/label_translation.h"
#include "core/services/network_controller.h"

namespace core {

bool BackendOutage::isOutage(const cloud::BackEndException &error)
{
    return error.code() == QLatin1String(cloud::codes::kUnavailable)
        || error.code() == QLatin1String(cloud::codes::kDeadlineExceeded);
}

QString BackendOutage::serverAddress()
{
    return NetworkController::instance().serverAddress();
}

QString BackendOutage::changeNotSavedText()
{
    const QString server = serverAddress();
    if (server.isEmpty())
        return LabelTranslation::translate(QStringLiteral("connectivity_write_not_saved"));
    // The address goes in after translation, so each translation of this text must keep {server}
    // exactly as written.
    return LabelTranslation::translate(QStringLiteral("connectivity_server_write_not_saved"))
        .replace(QLatin1String("{server}"), server);
}

QString BackendOutage::outageText(const QString &code, const QString &message)
{
    const QString server = serverAddress();
    // Both conditions are needed for the unconfirmed wording: an address to name and an outcome
    // that isOutcomeUnknown() reports as unknown.
    if (server.isEmpty() || !cloud::isOutcomeUnknown(code, message))
        return changeNotSavedText();
    return LabelTranslation::translate(QStringLiteral("connectivity_server_write_unconfirmed")).replace(QLatin1String("{server}"), server);
}

} // namespace core
