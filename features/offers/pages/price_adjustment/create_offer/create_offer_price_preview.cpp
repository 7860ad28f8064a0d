/*
 * Shows the payment type, the total without VAT and the total with VAT as three rows of label and
 * value. setFigures stores a copy of the figures, and relabel rewrites all the texts from that
 * copy. A language change can therefore reformat the amounts without the caller supplying them
 * again.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_price_preview.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QGridLayout>
#include <QLabel>

namespace features::offers {

CreateOfferPricePreview::CreateOfferPricePreview(QWidget *parent)
    : QWidget(parent)
    , paymentLabel_(new QLabel)
    , paymentValue_(new QLabel)
    , exclLabel_(new QLabel)
    , exclValue_(new QLabel)
    , inclLabel_(new QLabel)
    , inclValue_(new QLabel)
{
    setObjectName(QStringLiteral("createOfferPricePreview"));
    exclValue_->setObjectName(QStringLiteral("createOfferPreviewExclVat"));
    inclValue_->setObjectName(QStringLiteral("createOfferPreviewInclVat"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const QFont labelFont = VyrelThemeScope::current().typography.step(4).withSize(13).font();
    const QFont valueFont = VyrelThemeScope::current().typography.step(4).withSize(13).withWeight(500).font();
    const QFont totalFont = VyrelThemeScope::current().typography.step(4).withSize(16).withWeight(600).font();
    int row = 0;
    for (auto [label, value] : {std::pair{paymentLabel_, paymentValue_}, std::pair{exclLabel_, exclValue_},
                                std::pair{inclLabel_, inclValue_}}) {
        label->setFont(labelFont);
        VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
        // Row 2 is the total with VAT and gets the larger, heavier font, so the order of the pairs
        // above also decides which figure stands out.
        value->setFont(row == 2 ? totalFont : valueFont);
        VyrelThemeScope::colorLabel(value, &VyrelColorScheme::foreground);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        ++row;
    }
    // The value column takes the spare width, which leaves room for long values before they wrap.
    grid->setColumnStretch(1, 1);
    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

// Formats the amount with two decimals for the given language and appends the currency text as it
// is; no conversion takes place, so the value must already be in that currency.
QString CreateOfferPricePreview::formatMoney(double value, const QString &currency, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, value, 2) + QLatin1Char(' ') + currency;
}

void CreateOfferPricePreview::setFigures(const Figures &figures)
{
    figures_ = figures;
    relabel();
}

QString CreateOfferPricePreview::exclVatText() const
{
    return exclValue_->text();
}

QString CreateOfferPricePreview::inclVatText() const
{
    // Tests the flag rather than the label, because relabel fills in the total with VAT even for a
    // VAT-free offer and then merely hides it.
    return figures_.isVatFree ? QString() : inclValue_->text();
}

void CreateOfferPricePreview::relabel()
{
    const QString language = LabelTranslation::currentLanguage();
    paymentLabel_->setText(LabelTranslation::translate(QStringLiteral("create_offer_payment_type_label")));
    paymentValue_->setText(figures_.paymentType.isEmpty() ? QStringLiteral("-") : figures_.paymentType);
    exclLabel_->setText(LabelTranslation::translate(QStringLiteral("excl_vat")));
    exclValue_->setText(formatMoney(figures_.totalExclVat, figures_.currency, language));
    // The translation holds a {rate} placeholder that is filled with the formatted rate; a
    // translation without it is left as it is.
    inclLabel_->setText(LabelTranslation::translate(QStringLiteral("incl_vat"))
                            .replace(QStringLiteral("{rate}"), LocaleNumberHelper::format(language, figures_.kdvRate)));
    inclValue_->setText(formatMoney(figures_.totalInclVat, figures_.currency, language));
    // Label and value are hidden together, so a VAT-free offer shows two rows, and both return
    // when VAT applies again.
    inclLabel_->setVisible(!figures_.isVatFree);
    inclValue_->setVisible(!figures_.isVatFree);
}

} // namespace features::offers
