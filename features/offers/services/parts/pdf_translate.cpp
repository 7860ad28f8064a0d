/*
 * Looks up the document's labels by key and language. The VAT label is the exception: it is put
 * together in code because it carries the rate and its form differs by language.
 */
#include "features/offers/services/parts/pdf_translate.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/localization/label_translation_table.h"
#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::offers {

QString pdfTranslate(const QString &key, const QString &languageCode)
{
    const core::LabelTranslationTable::Language *texts = core::LabelTranslationTable::instance().language(languageCode);
    if (!texts)
        return {};
    // An unknown key gives an empty string, just as an unknown language does above.
    return texts->text(key).value_or(QString());
}

QString localTranslate(const QString &key, const QString &languageCode, double vatRate)
{
    if (key != QLatin1String("vat"))
        return pdfTranslate(QStringLiteral("pdf_") + key, languageCode);
    // Rounded to a whole percent: 19.6 prints as "VAT (20%)", or as "MwSt. (20 %)" in German.
    const QString rate = QString::number(std::round(vatRate), 'f', 0);
    if (languageCode == QLatin1String("tr"))
        return QStringLiteral("K.D.V. (%") + rate + QLatin1Char(')');
    if (languageCode == QLatin1String("de"))
        return QStringLiteral("MwSt. (") + rate + QStringLiteral(" %)");
    return QStringLiteral("VAT (") + rate + QStringLiteral("%)");
}

QString pdfTranslateUpper(const QString &languageCode)
{
    return core::LabelTranslation::toUpperLocale(pdfTranslate(QStringLiteral("pdf_contract_terms"), languageCode),
                                                 languageCode);
}

} // namespace features::offers
