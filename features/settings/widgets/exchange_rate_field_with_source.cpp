/*
 * Stacks a given input field above a small muted caption that names where its exchange rate came
 * from. The caption text comes from the metadata formatter and is fixed when the widget is built,
 * so a new source needs a new widget.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/exchange_rate_field_with_source.h"

#include "features/exchange_rates/utils/exchange_rate_metadata_formatter.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

ExchangeRateFieldWithSource::ExchangeRateFieldWithSource(QWidget *field,
                                                         const std::optional<exchange_rates::ExchangeRateSource> &source,
                                                         QWidget *parent)
    : QWidget(parent)
    , field_(field)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The layout belongs to this widget, so adding the field makes it a child that is destroyed
    // along with it.
    column->addWidget(field_);
    const QString caption = exchange_rates::ExchangeRateMetadataFormatter::fieldSourceCaption(source);
    // An empty caption leaves the field alone in the column; the spacing of 4 applies only between
    // two items, so no gap remains below it.
    if (caption.isEmpty())
        return;
    source_ = new QLabel(caption);
    source_->setObjectName(QStringLiteral("exchangeRateSource"));
    source_->setContentsMargins(8, 0, 0, 0);
    source_->setFont(VyrelThemeScope::current().typography.small().font());
    VyrelThemeScope::colorLabel(source_, &VyrelColorScheme::mutedForeground);
    column->addWidget(source_);
}

} // namespace features::settings
