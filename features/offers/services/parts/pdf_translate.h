#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// The offer document's texts come from the application's one translation table in the
// document's own language, never the screen's: a missing language or key prints as nothing
// rather than as another language's text.
QString pdfTranslate(const QString &key, const QString &languageCode);

// "vat" is the VAT label built from the document's rate; any other key is "pdf_" + key.
QString localTranslate(const QString &key, const QString &languageCode, double vatRate);

// The contract terms' title, upper-cased the language's way.
QString pdfTranslateUpper(const QString &languageCode);

} // namespace features::offers
