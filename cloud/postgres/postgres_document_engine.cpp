#include "cloud/postgres/postgres_storage.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_engine.h"

namespace cloud {

std::unique_ptr<DocumentEngine> openPostgresDocumentEngine(const QString &, const StoreFile::Options &)
{
    throw BackEndException(QStringLiteral("documents"), QString::fromLatin1(codes::kUnavailable),
                           QStringLiteral("PostgreSQL documents are not available yet."));
}

} // namespace cloud
