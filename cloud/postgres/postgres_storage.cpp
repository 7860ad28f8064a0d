/*
 * Registers PostgreSQL's document and account openers with StorageFactory as a pair under one
 * name.
 */
#include "cloud/postgres/postgres_storage.h"

#include "cloud/accounts/account_store.h"
#include "cloud/documents/document_engine.h"
#include "cloud/storage_factory.h"

namespace cloud {

void registerPostgresStorage()
{
    // The openers are passed uncalled, since each needs a URL.
    StorageFactory::registerEngine(QString::fromLatin1(kPostgresEngine), {&openPostgresDocumentEngine, &openPostgresAccountStore});
}

} // namespace cloud
