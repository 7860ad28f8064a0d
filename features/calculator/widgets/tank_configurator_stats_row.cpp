/*
 * Builds the summary cards once and afterwards changes their texts, styles, visibility and
 * arrangement in place. Two things drive it: the widget's width, which resizeEvent turns into a
 * call of applyForm when the form has to change, and the configurator's display, whose changes
 * reach refresh through followConfiguratorDisplay. refresh reads the figures anew from the
 * controller and formats them for the current language. With pricing, a third card shows either
 * the price or the tank's error messages.
 */
#include "features/calculator/widgets/tank_configurator_stats_row.h"

#include "common/dashboard/dashboard_list_card.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/utils/configurator_display_follow.h"
#include "features/calculator/utils/height_area_error_messages.h"
#include "features/calculator/widgets/compact_volume_official_badge.h"
#include "features/calculator/widgets/compact_volume_warning_banner.h"
#include "features/calculator/widgets/configurator_text.h"
#include "features/calculator/widgets/currency_selector_header_block.h"
#include "features/calculator/widgets/tank_configurator_price_summary_rows.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace features::calculator {

namespace {

// Starts from step 4 of the current theme's typography and replaces its size and weight, so
// whatever else the style holds comes from the theme.
VyrelTextStyle textStyle(int pixelSize, int weight)
{
    return VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight);
}

QFont textFont(int pixelSize, int weight)
{
    return textStyle(pixelSize, weight).font();
}

// A figure or name of a card, wrapped when the card is narrow. Its size hints follow the shape of
// its text (see ConfiguratorClampedText), so a press of a counter repaints it alone.
ConfiguratorClampedText *bodyText(const QString &name, QColor VyrelColorScheme::*role = &VyrelColorScheme::foreground)
{
    constexpr int kUnclamped = 1000;
    // The colour is given as a callback that looks the role up in the current theme, so a theme
    // change needs an update() and no new style.
    auto *text = new ConfiguratorClampedText(textStyle(14, 400), [role] { return VyrelThemeScope::current().colors.*role; },
                                             kUnclamped);
    text->setObjectName(name);
    VyrelThemeScope::followTheme(text, [text] { text->update(); });
    return text;
}

// The upper-case caption of a summary card: at most two lines.
QLabel *cardTitle(const QString &key)
{
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("summaryTitle"));
    title->setWordWrap(true);
    QFont font = textFont(10, 500);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    title->setFont(font);
    // QLabel has no line limit of its own, so a cap on its height holds the caption to two lines.
    // It is measured with the spaced font set above.
    title->setMaximumHeight(2 * QFontMetrics(font).lineSpacing());
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::mutedForeground);
    VyrelThemeScope::followLanguage(title, [title, key] { title->setText(LabelTranslation::translateUpper(key)); });
    return title;
}

QWidget *column(const QList<QWidget *> &children, int spacing)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    // Takes the spare height, so the children stay together at the top when the box is made taller
    // than they need.
    layout->addStretch(1);
    return box;
}

// The title (with an optional badge at its right), the gap and the borderless card holding the
// body, which sits at the card's top left however tall the row makes it.
QWidget *summaryCard(QWidget *header, QWidget *body, int gap)
{
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    layout->addWidget(header);
    // The card takes the height left beside the header, so cards standing side by side end at the
    // same bottom edge.
    layout->addWidget(new DashboardListCard(body, {}, QMargins(12, 12, 12, 12), std::nullopt, false), 1);
    return card;
}

// `badge` may be null. A hidden badge takes no room in the row either, so the title then gets the
// full width.
QWidget *titleWithBadge(QLabel *title, QWidget *badge)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(title, 1, Qt::AlignTop);
    if (badge)
        row->addWidget(badge, 0, Qt::AlignTop);
    return header;
}

} // namespace

TankConfiguratorStatsRow::TankConfiguratorStatsRow(bool showPricing, QWidget *parent)
    : QWidget(parent)
    , showPricing_(showPricing)
    , volume_(bodyText(QStringLiteral("volume")))
    , litres_(bodyText(QStringLiteral("litres")))
    , official_(new CompactVolumeOfficialBadge)
    , material_(bodyText(QStringLiteral("material")))
    , dimensions_(bodyText(QStringLiteral("dimensions"), &VyrelColorScheme::mutedForeground))
{
    auto *volumeBody = column({volume_, litres_}, 2);
    // The order of appending is the index that card() and the shares in applyForm use: volume 0,
    // dimensions 1, price 2.
    cards_.append(summaryCard(titleWithBadge(cardTitle(QStringLiteral("configurator_stat_volume")), official_),
                              volumeBody, 4));
    auto *dimensionsBody = column({material_, dimensions_}, 2);
    cards_.append(summaryCard(titleWithBadge(cardTitle(QStringLiteral("configurator_stat_dimensions_material")), nullptr),
                              dimensionsBody, 4));
    if (showPricing_) {
        priceRows_ = new TankConfiguratorPriceSummaryRows(false);
        banner_ = new CompactVolumeWarningBanner;
        // The price card holds both of its headers, and below them both the rows and the banner.
        // refresh shows one of each pair; with a spacing of 0 the hidden one leaves no gap.
        plainPriceTitle_ = titleWithBadge(cardTitle(QStringLiteral("selling_price")), nullptr);
        priceHeader_ = new CurrencySelectorHeaderBlock(cardTitle(QStringLiteral("selling_price")));
        auto *header = column({plainPriceTitle_, priceHeader_}, 0);
        cards_.append(summaryCard(header, column({priceRows_, banner_}, 0), 8));
    }
    cardsLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    for (QWidget *card : cards_)
        cardsLayout_->addWidget(card);
    // Needed although rowForm_ is already false: resizeEvent acts on a difference alone, so a
    // widget first laid out at 500 px would otherwise keep the plain 14 px styles from bodyText.
    applyForm(false);
    // Comes last, because refresh touches the labels, the badge and the price widgets made above.
    followConfiguratorDisplay(this, [this] { refresh(); });
}

void TankConfiguratorStatsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool rowForm = event->size().width() >= kRowFormMinWidth;
    if (rowForm != rowForm_)
        applyForm(rowForm);
}

void TankConfiguratorStatsRow::applyForm(bool rowForm)
{
    rowForm_ = rowForm;
    cardsLayout_->setDirection(rowForm ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Needs an entry for every card. With three cards at 716 px, two gaps of 8 leave 700, split
    // into 200, 200 and 300; without pricing the two cards are equally wide. Stacked, the stretch
    // is 0, as it would act on heights there.
    static constexpr int kShares[] = {2, 2, 3};
    for (int i = 0; i < cards_.size(); ++i)
        cardsLayout_->setStretch(i, rowForm ? kShares[i] : 0);
    // Ignored drops the cards' own width hints, so a long text cannot push its card past its
    // share. Stacked cards have the full width and keep their hints.
    for (QWidget *card : cards_)
        card->setSizePolicy(rowForm ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    const int headline = rowForm ? 26 : 22;
    volume_->setStyle(textStyle(headline, 800));
    litres_->setStyle(textStyle(rowForm ? 14 : 16, 300));
    material_->setStyle(textStyle(headline, 400));
    dimensions_->setStyle(textStyle(14, 400));
}

void TankConfiguratorStatsRow::refresh()
{
    const TankConfiguratorController &c = tankConfigController();
    const QString language = configuratorLanguageCode();
    volume_->setText(LocaleNumberHelper::format(language, c.volumeM3(), 2) + QStringLiteral(" m³"));
    litres_->setText(LocaleNumberHelper::format(language, c.volumeM3() * 1000, 0) + QLatin1Char(' ')
                     + LabelTranslation::translate(QStringLiteral("liters_unit")));
    official_->setVisible(c.isOfficial());
    material_->setText(LabelTranslation::translate(c.isStainless() ? QStringLiteral("material_stainless")
                                                                   : QStringLiteral("material_galvanized")));
    // The controller gives centimetres: 250 becomes 2.5, written with two decimals.
    const auto metres = [&](double cm) { return LocaleNumberHelper::format(language, cm / 100, 2); };
    dimensions_->setText(metres(c.lengthCm()) + QStringLiteral(" x ") + metres(c.widthCm())
                         + QStringLiteral(" x ") + metres(c.heightCm()) + QLatin1Char(' ')
                         + LabelTranslation::translate(QStringLiteral("summary_dimensions_unit")));
    if (!showPricing_)
        return;
    // An empty list means the tank has a price to show. With one message or more, the plain title
    // and the banner replace the currency header and the rows.
    const QStringList messages = heightAreaErrorMessages(c.tankParams());
    plainPriceTitle_->setVisible(!messages.isEmpty());
    priceHeader_->setVisible(messages.isEmpty());
    priceRows_->setVisible(messages.isEmpty());
    banner_->setVisible(!messages.isEmpty());
    // The hidden part is not written and keeps its last texts. It is filled again in the same pass
    // that shows it, so old amounts do not reappear.
    if (messages.isEmpty())
        priceRows_->setAmounts(c.displayPriceExclVat(), c.displayPriceInclVat(), c.displayCurrency(), language);
    else
        banner_->setMessages(messages);
}

} // namespace features::calculator
