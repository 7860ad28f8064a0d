/*
 * Lays out a percent counter with its step and reset chips and passes their taps to the functions
 * in its Config. It changes no percent itself: the owner reacts to a tap and calls refresh() with
 * the new value and permissions. refresh() keeps the percent so that relabel() can write all texts
 * again when only the language changes.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/pa_counter_button.h"
#include "features/offers/pages/price_adjustment/widgets/pa_preset_chip.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace features::offers {

namespace {

// Takes the colour as a pointer to a member of the colour scheme, not as a QColor, so each theme
// change looks up the same role in the new scheme.
void styleLabel(QLabel *label, int size, int weight, QColor VyrelColorScheme::*role)
{
    VyrelThemeScope::followTheme(label, [label, size, weight, role] {
        const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
        label->setFont(theme.typography.step(4).withSize(size).withWeight(weight).font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme.colors.*role);
        label->setPalette(palette);
    });
}

} // namespace

// The reset chip copies its function from config_, not from the parameter, which has been moved
// from by then. This relies on config_ being declared before reset_, since members are initialised
// in the order of their declaration.
PaPercentRateSection::PaPercentRateSection(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , label_(new QLabel)
    , caption_(new QLabel)
    , minus_(new PaCounterButton(false))
    , value_(new QLabel)
    , plus_(new PaCounterButton(true))
    , reset_(new PaPresetChip(config_.onReset, true))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    styleLabel(label_, 13, 400, &VyrelColorScheme::foreground);
    styleLabel(caption_, 11, 400, &VyrelColorScheme::mutedForeground);
    caption_->setObjectName(config_.labelKey + QStringLiteral("_caption"));
    // Stays hidden until refresh() brings a caption, so an empty line takes no room under the
    // label.
    caption_->setVisible(false);
    texts->addWidget(label_);
    texts->addWidget(caption_);
    top->addLayout(texts, 1);

    minus_->setObjectName(config_.valueKey + QStringLiteral("_minus"));
    plus_->setObjectName(config_.valueKey + QStringLiteral("_plus"));
    value_->setObjectName(config_.valueKey);
    value_->setAlignment(Qt::AlignCenter);
    value_->setFixedWidth(PriceAdjustmentConstants::kCounterValueWidth);
    styleLabel(value_, 14, 700, &VyrelColorScheme::foreground);
    top->addWidget(minus_, 0, Qt::AlignVCenter);
    top->addWidget(value_, 0, Qt::AlignVCenter);
    top->addWidget(plus_, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(PriceAdjustmentConstants::kChipGap);
    for (int step : config_.steps) {
        // The step is captured by value, because the loop variable is gone by the time the chip is
        // tapped.
        auto *chip = new PaPresetChip([this, step] {
            if (config_.onStep)
                config_.onStep(step);
        });
        chip->setObjectName(config_.valueKey + QStringLiteral("_chip_") + QString::number(step));
        // The order must stay that of config_.steps: refresh() and relabel() match chips, flags
        // and steps by index.
        chips_.append(chip);
        chips->addWidget(chip, 1);
    }
    reset_->setObjectName(config_.valueKey + QStringLiteral("_reset"));
    chips->addWidget(reset_, 1);
    column->addLayout(chips);

    VyrelThemeScope::followLanguage(this, [this] { relabel(); });
}

void PaPercentRateSection::refresh(double percent, bool minusEnabled, bool plusEnabled,
                                   const QList<bool> &stepsEnabled, const std::optional<QString> &caption)
{
    percent_ = percent;
    // A counter button is disabled by taking its action away, so no separate enabled flag has to
    // be kept in step.
    minus_->setAction(minusEnabled ? config_.onMinus : std::function<void()>());
    plus_->setAction(plusEnabled ? config_.onPlus : std::function<void()>());
    // A list that is too short disables the chips beyond its end: with steps 5, 10 and 15 and two
    // true flags, the 15 chip is off. The reset chip is not touched here and stays usable at any
    // percent.
    for (int i = 0; i < chips_.size(); ++i)
        chips_.at(i)->setEnabled(i < stepsEnabled.size() && stepsEnabled.at(i));
    caption_->setVisible(caption.has_value());
    caption_->setText(caption.value_or(QString()));
    relabel();
}

// Writes every text that depends on the language, except the caption, which the owner passes in
// already translated.
void PaPercentRateSection::relabel()
{
    const QString language = LabelTranslation::currentLanguage();
    label_->setText(LabelTranslation::translate(config_.labelKey));
    // A percent that is not whole (from an older offer) still shows as a whole number.
    value_->setText(LocaleNumberHelper::formatPercentage(
        LocaleNumberHelper::format(language, std::round(percent_), 0), language));
    for (int i = 0; i < chips_.size(); ++i) {
        chips_.at(i)->setLabel(config_.stepSign
                               + LocaleNumberHelper::formatPercentage(QString::number(config_.steps.at(i)), language));
    }
    reset_->setLabel(LabelTranslation::translate(QStringLiteral("reset")));
}

} // namespace features::offers
