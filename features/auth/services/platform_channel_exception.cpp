/*
 * Joins code and message into what(), as in "PlatformException(already_exists, Duplicate)", and
 * keeps both apart.
 */
#include "features/auth/services/platform_channel_exception.h"
#include "features/features_namespace.h"

namespace features::auth {

// The base is initialised before the members, so arg() reads both strings before they are moved
// from.
PlatformChannelException::PlatformChannelException(QString code, QString message)
    : std::runtime_error(QStringLiteral("PlatformException(%1, %2)").arg(code, message).toStdString())
    , code_(std::move(code))
    , message_(std::move(message))
{
}

} // namespace features::auth
