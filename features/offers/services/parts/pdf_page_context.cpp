/*
 * Gives the page's blocks their texts by forwarding to the translation helpers, with
 * input.languageCode passed on each time, so that labels, upper-casing and the VAT label with its
 * rate agree on one language.
 */
#include "features/offers/services/parts/pdf_page_context.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "features/offers/services/parts/pdf_translate.h"

namespace features::offers {

QString PdfPageContext::tr(const QString &key) const
{
    return pdfTranslate(key, input.languageCode);
}

QString PdfPageContext::upper(const QString &text) const
{
    return core::LabelTranslation::toUpperLocale(text, input.languageCode);
}

QString PdfPageContext::vatLabel() const
{
    return localTranslate(QStringLiteral("vat"), input.languageCode, input.vatRate);
}

} // namespace features::offers
