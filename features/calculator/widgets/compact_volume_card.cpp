/*
 * Shows the configured tank's volume, litres, size and material, and with pricing its rate,
 * currency choice and prices. The constructor builds the widgets once and then hooks refresh() to
 * the configurator's display changes. refresh() pulls the current values from the shared
 * controller, writes them into the existing widgets and lets the two wrapping rows place them
 * anew. The height and area messages decide between the price rows and the warning banner.
 */
#include "features/calculator/widgets/compact_volume_card.h"

#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_wrap_layout.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_display_follow.h"
#include "features/calculator/utils/height_area_error_messages.h"
#include "features/calculator/widgets/compact_volume_official_badge.h"
#include "features/calculator/widgets/compact_volume_warning_banner.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/currency_selector.h"
#include "features/calculator/widgets/currency_selector_header_block.h"
#include "features/calculator/widgets/tank_configurator_price_summary_rows.h"
#include "features/calculator/widgets/tc_dashboard_panel.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

// One line of the card, cut with an ellipsis when the card is narrower. Its size hint follows the
// shape of its text, so a new figure of the same shape is only repainted.
ConfiguratorLineText *textLabel(const QString &name, int pixelSize, int weight,
                                QColor VyrelColorScheme::*role = &VyrelColorScheme::foreground)
{
    // The colour is looked up through the member pointer whenever the label asks for it, so the
    // label holds no colour of its own and a theme change needs only a repaint.
    auto *label = new ConfiguratorLineText(VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight),
                                           [role] { return VyrelThemeScope::current().colors.*role; }, Qt::AlignLeft,
                                           ConfiguratorLineText::Overflow::elide);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    VyrelThemeScope::followTheme(label, [label] { label->update(); });
    return label;
}

} // namespace

// The labels are made without a parent and get one when they are added to their rows. Without
// pricing, the toolbar, rate badge, currency selector, price section, price rows and banner stay
// null, and their accessors return null.
CompactVolumeCard::CompactVolumeCard(bool showPricing, QWidget *parent)
    : QWidget(parent)
    , showPricing_(showPricing)
    , volume_(textLabel(QStringLiteral("volume"), 22, 600))
    , litres_(textLabel(QStringLiteral("litres"), 22, 300))
    , official_(new CompactVolumeOfficialBadge)
    , dimensions_(textLabel(QStringLiteral("dimensions"), 14, 400, &VyrelColorScheme::mutedForeground))
    , material_(textLabel(QStringLiteral("material"), 14, 400, &VyrelColorScheme::mutedForeground))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (showPricing_) {
        toolbar_ = new QWidget;
        toolbar_->setObjectName(QStringLiteral("currencyToolbar"));
        auto *row = new QHBoxLayout(toolbar_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch(1);
        // The zero rate is a placeholder: refresh() sets the real rate, or hides the badge when
        // there is none.
        badge_ = new ExchangeRateBadge(QStringLiteral("USD"), 0, configuratorLanguageCode());
        selector_ = new CurrencySelector;
        row->addWidget(badge_, 0, Qt::AlignVCenter);
        row->addWidget(selector_);
        column->addWidget(toolbar_);
        // The gap is a widget rather than layout spacing, so refresh() can hide it together with
        // the toolbar and leave no empty strip above the figures.
        toolbarGap_ = new QWidget;
        toolbarGap_->setFixedHeight(12);
        column->addWidget(toolbarGap_);
    }

    // The figures are as wide as the widest figure of their shape, so the lines break where
    // they are as the digits change; each stands at its own text's width, moved after a new text.
    const auto shownWidth = [](QLayoutItem *item, int hintWidth) {
        // Rounded up so that a text 61.2 px wide gets 62 px and is not cut for a fraction of a
        // pixel. Items that are not text lines, such as the official badge, keep their hinted
        // width.
        if (auto *text = qobject_cast<ConfiguratorLineText *>(item->widget()))
            return qCeil(text->naturalWidth());
        return hintWidth;
    };
    auto *header = new QWidget;
    headerFlow_ = new AppWrapLayout(6, 2, header);
    headerFlow_->setShownWidth(shownWidth);
    headerFlow_->addWidget(volume_);
    headerFlow_->addWidget(litres_);
    headerFlow_->addWidget(official_);
    column->addWidget(header);
    column->addSpacing(6);

    auto *metadata = new QWidget;
    metadataFlow_ = new AppWrapLayout(12, 4, metadata);
    metadataFlow_->setShownWidth(shownWidth);
    metadataFlow_->addWidget(dimensions_);
    metadataFlow_->addWidget(material_);
    column->addWidget(metadata);

    if (showPricing_) {
        // Holds the divider, price rows and banner. Its 12 px top margin is part of the section,
        // so a card without pricing has no extra space below the metadata.
        priceSection_ = new QWidget;
        priceSection_->setObjectName(QStringLiteral("priceSection"));
        auto *section = new QVBoxLayout(priceSection_);
        section->setContentsMargins(0, 12, 0, 0);
        section->setSpacing(12);
        section->addWidget(new AppListDivider);
        priceRows_ = new TankConfiguratorPriceSummaryRows(true);
        banner_ = new CompactVolumeWarningBanner;
        section->addWidget(priceRows_);
        section->addWidget(banner_);
        column->addWidget(priceSection_);
    }

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new TcDashboardPanel(titleKey(), content));
    // Hooked up last, because refresh() uses the labels, rows and pricing widgets made above
    // without checking that they exist.
    followConfiguratorDisplay(this, [this] { refresh(); });
}

// The title depends only on the pricing choice, which is fixed at construction, so the panel can
// take the key once.
QString CompactVolumeCard::titleKey() const
{
    return showPricing_ ? QStringLiteral("configurator_section_pricing")
                        : QStringLiteral("configurator_section_volume");
}

// Reads everything afresh from the controller and keeps no earlier values, so it can run after any
// change. The pricing part comes after the early return, since its widgets exist only when pricing
// is shown.
void CompactVolumeCard::refresh()
{
    const TankConfiguratorController &c = tankConfigController();
    const QString language = configuratorLanguageCode();
    const QStringList messages = heightAreaErrorMessages(c.tankParams());

    volume_->setText(LocaleNumberHelper::format(language, c.volumeM3(), 2) + QStringLiteral(" m³"));
    // The controller gives cubic metres: 12.5 becomes 12500 litres, shown without decimals.
    litres_->setText(QLatin1Char('(') + LocaleNumberHelper::format(language, c.volumeM3() * 1000, 0)
                     + QLatin1Char(' ') + LabelTranslation::translate(QStringLiteral("liters_unit"))
                     + QLatin1Char(')'));
    official_->setVisible(c.isOfficial());
    // The sizes arrive in centimetres: 250 becomes 2.5 and is formatted with two decimals.
    const auto metres = [&](double cm) { return LocaleNumberHelper::format(language, cm / 100, 2); };
    dimensions_->setText(LabelTranslation::translate(QStringLiteral("dimensions_label"))
                         + QStringLiteral(": ") + metres(c.lengthCm()) + QStringLiteral(" × ")
                         + metres(c.widthCm()) + QStringLiteral(" × ") + metres(c.heightCm())
                         + QStringLiteral(" m"));
    material_->setText(LabelTranslation::translate(QStringLiteral("material_label")) + QStringLiteral(": ")
                       + LabelTranslation::translate(c.isStainless() ? QStringLiteral("material_stainless")
                                                                     : QStringLiteral("material_galvanized")));
    // Comes after the new texts and the badge's visibility are set, because the rows place each
    // figure by the width of its current text. Without it the figures would keep positions that
    // belong to the previous texts.
    headerFlow_->rearrange();
    metadataFlow_->rearrange();
    if (!showPricing_)
        return;

    // With an error message there is no price to convert, so the currency toolbar goes away with
    // its gap.
    toolbar_->setVisible(messages.isEmpty());
    toolbarGap_->setVisible(messages.isEmpty());
    const QString currency = c.displayCurrency();
    // The rate may be absent. The badge is then hidden, and its last rate stays in it unseen until
    // a new one arrives.
    const std::optional<double> rate = configuratorDisplayRate(currency);
    if (rate)
        badge_->setRate(currency, *rate, language);
    badge_->setVisible(rate.has_value());

    // The same condition drives both, so either the price rows or the banner is visible, not both.
    // Only the one being shown gets new content; the hidden one keeps its old content until its
    // turn comes.
    priceRows_->setVisible(messages.isEmpty());
    banner_->setVisible(!messages.isEmpty());
    if (messages.isEmpty())
        priceRows_->setAmounts(c.displayPriceExclVat(), c.displayPriceInclVat(), currency, language);
    else
        banner_->setMessages(messages);
}

} // namespace features::calculator
