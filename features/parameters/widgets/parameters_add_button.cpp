/*
 * Wraps one expanded secondary button in a column whose top margin provides the gap above it.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/parameters_add_button.h"

#include "common/widgets/app_secondary_button_expanded.h"

#include <QVBoxLayout>

namespace features::parameters {

ParametersAddButton::ParametersAddButton(const QString &label, std::function<void()> onPressed, int topSpacing,
                                         QWidget *parent)
    : QWidget(parent)
    , button_(new AppSecondaryButtonExpanded(std::move(onPressed), label, 44))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, topSpacing, 0, 0);
    column->setSpacing(0);
    // The button is created without a parent; adding it to the layout makes this widget its owner.
    column->addWidget(button_);
}

} // namespace features::parameters
