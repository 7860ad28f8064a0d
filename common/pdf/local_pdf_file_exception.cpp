/*
 * Stores messages as UTF-8, which message() decodes again, and keeps the saved path apart from the
 * text so that callers need not parse it.
 */
#include "common/common_namespace.h"
#include "common/pdf/local_pdf_file_exception.h"

namespace common {

LocalPdfFileException::LocalPdfFileException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

LocalPdfNoViewerException::LocalPdfNoViewerException(const QString &savedPath)
    : LocalPdfFileException(QStringLiteral("no application opened ") + savedPath + QStringLiteral(" (application/pdf)"))
    , savedPath_(savedPath)
{
}

} // namespace common
