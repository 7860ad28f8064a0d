#include "common/pdf/local_pdf_file_exception.h"

LocalPdfFileException::LocalPdfFileException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}
