#pragma once

#include "cloud/store_file.h"

#include <QString>

#include <memory>

namespace cloud {

class AccountStore;
class DocumentEngine;

// The name under which StorageFactory knows the PostgreSQL engine (KORVALINE_SERVER_STORAGE).
inline constexpr const char *kPostgresEngine = "postgresql";

// Makes "postgresql" known to StorageFactory in this process. korvaline-server and the tools
// and tests that reach a PostgreSQL database call it once at start; the desktop program never
// does, so it never loads libpq.
void registerPostgresStorage();

// The file of the key that signs custom tokens for the accounts StorageFactory opens from now on
// (KORVALINE_SERVER_SIGNING_KEY_FILE). Servers sharing a database must name the same file; without
// one, asking those accounts for the key fails "failed-precondition".
void setPostgresSigningKeyFile(const QString &path);

// The engines themselves; `url` is a libpq connection string. Both lay out or migrate their
// tables on open and refuse a database whose tables are newer than this build knows.
std::unique_ptr<DocumentEngine> openPostgresDocumentEngine(const QString &url, const StoreFile::Options &options);
std::shared_ptr<AccountStore> openPostgresAccountStore(const QString &url, const StoreFile::Options &options);

} // namespace cloud
