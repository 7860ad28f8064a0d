/*
 * Puts a fixed prefix before the message in what(), while message() keeps the bare text.
 */
#include "features/auth/services/restore_credentials_backend_exception.h"
#include "features/features_namespace.h"

namespace features::auth {

RestoreCredentialsBackendException::RestoreCredentialsBackendException(const QString &message)
    : std::runtime_error(QStringLiteral("RestoreCredentialsBackendException: %1").arg(message).toStdString())
    , message_(message)
{
}

QString RestoreCredentialsBackendException::toString() const
{
    // toStdString() wrote UTF-8, so reading it as UTF-8 restores non-ASCII messages unchanged.
    return QString::fromUtf8(what());
}

} // namespace features::auth
