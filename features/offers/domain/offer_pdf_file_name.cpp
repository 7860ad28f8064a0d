#include "features/offers/domain/offer_pdf_file_name.h"
#include "features/features_namespace.h"

#include "core/utils/locale_number_helper.h"
#include "core/utils/pdf_file_name.h"
#include "core/utils/text_parsing_helpers.h"
#include "features/offers/domain/offer_material_type.h"

#include <QStringList>

namespace features::offers {

QString buildOfferSharePdfFileName(const Offer &offer, const QString &languageCode)
{
    QStringList parts;
    parts << offer.customerTitle.trimmed();
    parts << core::LocaleNumberHelper::format(languageCode, offer.volume);
    parts << (isStainlessOffer(offer) ? QStringLiteral("K") : QStringLiteral("G"));
    if (offer.isOfficial)
        parts << QStringLiteral("R");
    parts << QString(offer.offerNumber).remove(QLatin1Char('#')).trimmed();
    // The customer title is free text: control characters become blanks (and fold into the
    // single blanks between parts), and the name is cut to what a file system accepts.
    QString joined = parts.join(QLatin1Char(' '));
    for (QChar &c : joined) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    const QString stem = core::TextParsingHelpers::sanitizeFileName(joined);
    QString name = core::safePdfFileName(stem + QStringLiteral(".pdf"));
    QString cut = name.chopped(4);
    if (cut.size() != cut.trimmed().size())
        name = cut.trimmed() + QStringLiteral(".pdf");
    return name;
}

} // namespace features::offers
