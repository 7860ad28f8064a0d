/*
 * Lays out a caption and a value on one line. The caption is translated from its key and follows
 * the language, while the value is ready-made text that the owner replaces through setValueText().
 * When space is short the caption would be cut with an ellipsis, but the value shrinks instead, so
 * its figures stay complete.
 */
#include "features/calculator/widgets/configurator_template_dimension_summary.h"

#include "features/calculator/widgets/configurator_text.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "core/localization/label_translation.h"

#include <QHBoxLayout>

namespace features::calculator {

namespace {

// Differs from the value's style only in weight, 500 against 400, so both share one text size.
VyrelTextStyle captionStyle()
{
    VyrelTextStyle s;
    s.pixelSize = 12;
    s.weight = 500;
    return s;
}

VyrelTextStyle valueStyle()
{
    VyrelTextStyle s;
    s.pixelSize = 12;
    s.weight = 400;
    return s;
}

} // namespace

ConfiguratorTemplateDimensionSummary::ConfiguratorTemplateDimensionSummary(const QString &labelKey, const QString &value,
                                                                           QWidget *parent)
    : QWidget(parent)
{
    auto *label = new ConfiguratorLineText(captionStyle(), [] { return VyrelThemeScope::current().colors.mutedForeground; },
                                           Qt::AlignLeft | Qt::AlignVCenter, ConfiguratorLineText::Overflow::elide);
    // Fixed, so the caption keeps the width of its text and the value takes up the slack.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    VyrelThemeScope::followLanguage(label, [label, labelKey] {
        label->setText(LabelTranslation::translate(labelKey));
        // A translation can be longer or shorter, and with a fixed policy the row only adapts when
        // the hint is read again.
        label->updateGeometry();
    });
    value_ = new ConfiguratorLineText(valueStyle(), [] { return VyrelThemeScope::current().colors.foreground; },
                                      Qt::AlignLeft | Qt::AlignVCenter, ConfiguratorLineText::Overflow::shrink);
    value_->setObjectName(QStringLiteral("dimensionSummaryValue"));
    value_->setText(value);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(label);
    // The stretch gives the value all the width left after the caption and the 4 px gap.
    row->addWidget(value_, 1);
}

void ConfiguratorTemplateDimensionSummary::setValueText(const QString &value)
{
    value_->setText(value);
}

QString ConfiguratorTemplateDimensionSummary::valueText() const
{
    return value_->text();
}

} // namespace features::calculator
