#include "cloud/postgres/postgres_storage.h"

#include "cloud/accounts/account_store.h"
#include "cloud/back_end_exception.h"

namespace cloud {

std::shared_ptr<AccountStore> openPostgresAccountStore(const QString &, const StoreFile::Options &)
{
    throw BackEndException(QStringLiteral("accounts"), QString::fromLatin1(codes::kUnavailable),
                           QStringLiteral("PostgreSQL accounts are not available yet."));
}

} // namespace cloud
