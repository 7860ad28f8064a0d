/*
 * Builds the bottom line of an offers card once, in the constructor: it collects the badges that
 * apply to the offer, wraps them in the space left of the price, then stacks the price over the
 * currency. Each badge is given a function that yields its colours instead of fixed colours. The
 * price arrives already formatted, and the currency is shown as the offer holds it.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_vyrel_list_card_footer.h"

#include "common/widgets/app_wrap_layout.h"
#include "core/localization/label_translation.h"
#include "features/offers/constants/offer_list_constants.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"
#include "features/offers/utils/offer_margin_display.h"
#include "features/offers/widgets/offer_list_discount_request_badge.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::offers {

namespace {

constexpr int kBadgeSpacing = 6;

// The font is read from the current theme when the label is made, while the colour is passed on as
// a member of the colour scheme, so callers name a role and not a colour. The label has no parent
// until a layout takes it.
QLabel *textLabel(const QString &text, const QString &name, int pixelSize, int weight,
                  QColor VyrelColorScheme::*role)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight).font());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    VyrelThemeScope::colorLabel(label, role);
    return label;
}

} // namespace

OfferVyrelListCardFooter::OfferVyrelListCardFooter(const Offer &offer, const QString &languageCode,
                                                   const QString &formattedPrice,
                                                   std::optional<DiscountRequestListBadgeStatus> badge,
                                                   QWidget *parent)
    : QWidget(parent)
{
    // Presses pass through the footer and its children to the card beneath, which handles the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Chips go into badges_ in the order of these calls, and the layout below adds them in that
    // same order. A VAT-free offer with a discount, no margin chip and a pending request ends up
    // with two: discount, then VAT.
    auto add = [this](const QString &label, const QString &name, OfferVyrelTintedBadge::Colors colors) {
        auto *chip = new OfferVyrelTintedBadge(label, std::move(colors));
        chip->setObjectName(name);
        badges_.append(chip);
    };
    if (const auto discount = OfferDiscountDisplay::chipLabel(offer, languageCode))
        add(*discount, QStringLiteral("offerDiscountBadge"), &AppListBadgeColors::discountChip);
    // An absent status and a pending one both add nothing here; the card has its own badge for
    // pending requests. The presence test must come first, as an empty optional may not be
    // dereferenced.
    if (badge && *badge != DiscountRequestListBadgeStatus::pending) {
        // Copied so that the colour function can hold the status by value; it is called after this
        // constructor has returned.
        const DiscountRequestListBadgeStatus status = *badge;
        add(LabelTranslation::translate(OfferListDiscountRequestBadge::labelKey(status)),
            QStringLiteral("offerDiscountRequestBadge"),
            [status] { return OfferListDiscountRequestBadgeStyle::colors(status); });
    }
    if (const auto margin = OfferMarginDisplay::chipLabel(offer, languageCode))
        add(*margin, QStringLiteral("offerMarginBadge"),
            [] { return AppListBadgeColors::marginChip(VyrelThemeScope::isDark()); });
    if (offer.isVatFree)
        add(LabelTranslation::translate(QStringLiteral("create_offer_vat_excluded")),
            QStringLiteral("offerVatExcludedBadge"),
            &OfferListConstants::vatExcludedBadgeColors);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!badges_.isEmpty()) {
        auto *wrapBox = new QWidget;
        wrapBox->setObjectName(QStringLiteral("offerFooterBadges"));
        auto *wrap = new AppWrapLayout(kBadgeSpacing, kBadgeSpacing, wrapBox);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (OfferVyrelTintedBadge *chip : badges_)
            wrap->addWidget(chip);
        // The badges take the whole width left of the price (an aligned item would only get its
        // hint and wrap early) and sit on the footer's bottom line.
        auto *left = new QWidget;
        auto *leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->addStretch(1);
        leftColumn->addWidget(wrapBox);
        row->addWidget(left, 1);
    } else {
        // With no badges this stretch takes the free width, so the price stays at the right edge.
        row->addStretch(1);
    }
    auto *priceColumn = new QWidget;
    auto *column = new QVBoxLayout(priceColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    price_ = textLabel(formattedPrice, QStringLiteral("offerPrice"), 14, 600, &VyrelColorScheme::foreground);
    currency_ = textLabel(offer.currency, QStringLiteral("offerCurrency"), 12, 300,
                          &VyrelColorScheme::mutedForeground);
    column->addWidget(price_);
    column->addWidget(currency_);
    row->addWidget(priceColumn, 0, Qt::AlignBottom | Qt::AlignRight);
}

} // namespace features::offers
