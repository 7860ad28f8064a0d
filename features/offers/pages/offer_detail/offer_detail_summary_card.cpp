/*
 * Builds the offer's summary card from top to bottom in the constructor: customer, optional
 * discount and margin lines, badges, date with number, and the price with its caption. The rows go
 * into a content widget that is wrapped in a dashboard card at the end. Text is made by textLabel,
 * which ties font and colour to the theme. The discount, margin and official widgets are created
 * only when the offer calls for them, so code using those members must allow for their absence.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_summary_card.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/widgets/app_wrap_layout.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/pages/offer_detail/offer_detail_display.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_margin_display.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "core/utils/firm_time.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// The label is created without a parent; adding it to a layout that belongs to a widget gives it
// one. The colour is passed as a member of the scheme rather than a fixed value, so it can be
// looked up again in another theme.
QLabel *textLabel(const QString &text, const QString &objectName, int size, int weight,
                  QColor VyrelColorScheme::*role)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // The font is set inside the callback because its base comes from the current theme's
    // typography. Setting it once outside would keep the old theme's font after a switch.
    VyrelThemeScope::followTheme(label, [label, size, weight] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(size).withWeight(weight).font());
    });
    VyrelThemeScope::colorLabel(label, role);
    return label;
}

} // namespace

OfferDetailSummaryCard::OfferDetailSummaryCard(const Offer &offer, const QString &languageCode, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("offerDetailSummaryCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);

    customer_ = textLabel(offer.customerTitle, QStringLiteral("offerDetailSummaryCustomer"), 15, 600,
                          &VyrelColorScheme::foreground);
    column->addWidget(customer_);
    // Either figure is enough: 0 percent with an amount of 50 still gets a line, while 0 and 0
    // create no label at all.
    if (offer.discountPercent > 0 || offer.discountAmountInclVat > 0) {
        discount_ = textLabel(OfferDiscountDisplay::format(offer, languageCode), QStringLiteral("offerDetailSummaryDiscount"),
                              12, 400, &VyrelColorScheme::mutedForeground);
        column->addWidget(discount_);
    }
    // Tested separately from the discount, so an offer with both shows both lines, discount first.
    if (offer.additionalMarginPercent > 0 || offer.additionalAmountInclVat > 0) {
        margin_ = textLabel(OfferMarginDisplay::format(offer, languageCode), QStringLiteral("offerDetailSummaryMargin"), 12,
                            400, &VyrelColorScheme::mutedForeground);
        column->addWidget(margin_);
    }

    auto *chips = new QWidget;
    auto *wrap = new AppWrapLayout(6, 6, chips);
    wrap->setContentsMargins(0, 2, 0, 2);
    // Worked out here as a bool so that the badge's colour callback can capture it by value; the
    // offer is only a reference and may be gone when the callback runs.
    const bool stainless = isStainlessOffer(offer);
    // The dark-mode check sits inside the callback, so the colour is chosen when the badge asks
    // for it and not fixed at construction.
    wrap->addWidget(new OfferVyrelTintedBadge(
        LocaleNumberHelper::format(languageCode, offer.volume, 2) + QStringLiteral(" m³"),
        [] { return AppListBadgeColors::volume(VyrelThemeScope::isDark()); }));
    wrap->addWidget(new OfferVyrelTintedBadge(offerListMaterialLabel(offer), [stainless] {
        return AppListBadgeColors::material(VyrelThemeScope::isDark(), stainless);
    }));
    if (offer.isOfficial) {
        official_ = new OfferVyrelTintedBadge(LabelTranslation::translate(QStringLiteral("status_official")),
                                              &AppListBadgeColors::officialProject);
        official_->setObjectName(QStringLiteral("offerDetailSummaryOfficial"));
        wrap->addWidget(official_);
    }
    column->addWidget(chips);

    // The day is taken through FirmTime before formatting, and the offer number shares the label,
    // giving the date followed by " · #" and the number.
    date_ = textLabel(OfferVyrelListCardDisplay::shortDate(core::FirmTime::dateOf(offer.date), languageCode)
                          + QStringLiteral(" · #") + offer.offerNumber,
                      QStringLiteral("offerDetailSummaryDate"), 12, 400, &VyrelColorScheme::mutedForeground);
    column->addWidget(date_);

    // The card shows the stored price: a revision's operational cost belongs to the pricing card.
    const double price = offer.isVatFree ? offer.priceExclVat : offer.priceInclVat;
    // This row holds the price chosen above: with 100 excluding VAT and 120 including it, a
    // VAT-free offer shows 100 and any other shows 120.
    auto *priceRow = new QHBoxLayout;
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(0);
    // The stretch takes up the free width and pushes the amount and currency to the right edge.
    priceRow->addStretch(1);
    price_ = textLabel(LocaleNumberHelper::format(languageCode, price, 2), QStringLiteral("offerDetailSummaryPrice"), 18,
                       700, &VyrelColorScheme::primary);
    // Undoes the wrapping textLabel turns on, so the amount stays on one line in a narrow card.
    price_->setWordWrap(false);
    // The leading space is the gap between amount and currency, since the row's spacing is 0. A
    // separate label allows the lighter weight.
    currency_ = textLabel(QLatin1Char(' ') + offer.currency, QStringLiteral("offerDetailSummaryCurrency"), 18, 300,
                          &VyrelColorScheme::foreground);
    currency_->setWordWrap(false);
    // Baseline alignment keeps the two labels on one text line despite their different weights.
    priceRow->addWidget(price_, 0, Qt::AlignBaseline);
    priceRow->addWidget(currency_, 0, Qt::AlignBaseline);
    column->addLayout(priceRow);
    priceCaption_ = textLabel(OfferDetailDisplay::totalLabel(offer, languageCode),
                              QStringLiteral("offerDetailSummaryPriceCaption"), 10, 400,
                              &VyrelColorScheme::mutedForeground);
    // Puts the caption under the amount, which the stretch has moved to the right.
    priceCaption_->setAlignment(Qt::AlignRight);
    column->addWidget(priceCaption_);

    // Without margins of its own, this outer layout lets the dashboard card fill the widget. It
    // also makes the card a child of this widget, so Qt deletes them together.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DashboardListCard(content));
}

} // namespace features::offers
