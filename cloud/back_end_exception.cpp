/*
 * Builds back-end failures whose what() reads "[plugin/code] message", while the parts stay
 * available separately.
 */
#include "cloud/back_end_exception.h"

namespace cloud {

// The base class is initialised first, so the text is formatted before the parameters are moved
// into the members.
BackEndException::BackEndException(QString plugin, QString code, QString message)
    : std::runtime_error(QStringLiteral("[%1/%2] %3").arg(plugin, code, message).toStdString())
    , plugin_(std::move(plugin))
    , code_(std::move(code))
    , message_(std::move(message))
{
}

ServerAddressException::ServerAddressException(QString plugin, QString address)
    : BackEndException(std::move(plugin), QStringLiteral("invalid-argument"),
                       QStringLiteral("The server address \"%1\" (KORVALINE_BACKEND_URL) is not a wss://host:port address.")
                           .arg(address))
    , address_(std::move(address))
{
}

} // namespace cloud
