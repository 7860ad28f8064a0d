/*
 * Offers three currency codes in a segmented control: a pick is written to the application
 * settings, while the selected segment is read from the controller at construction and again on
 * every displayCurrencyChanged.
 */
#include "features/calculator/widgets/currency_selector.h"

#include "common/selection/app_sliding_segmented_control.h"
#include "core/stores/app_settings.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "ui/application/app_error_handler.h"

#include <QHBoxLayout>

namespace features::calculator {

namespace {
constexpr qreal kSegmentWidth = 56;
}

CurrencySelector::CurrencySelector(QWidget *parent)
    : QWidget(parent)
{
    AppSlidingSegmentedControl::Options options;
    options.selected = tankConfigController().displayCurrency();
    options.segmentWidth = kSegmentWidth;
    // The codes are their own labels in every language.
    for (const char *code : {"TL", "USD", "EUR"})
        options.segments.append({QString::fromLatin1(code), QString::fromLatin1(code)});
    // Value and label of a segment are the same string, so choose() gets "TL", "USD" or "EUR"
    // whatever the language.
    options.onChanged = [this](const QVariant &code) { choose(code.toString()); };
    control_ = new AppSlidingSegmentedControl(options, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(control_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With `this` as context the connection ends with the widget, so the lambda cannot run on a
    // destroyed control_.
    connect(&tankConfigController(), &TankConfiguratorController::displayCurrencyChanged, this,
            [this] { control_->setSelected(tankConfigController().displayCurrency()); });
}

// Runs inside the control's callback: an exception must not escape into Qt's event handling, which
// does not support it, so everything thrown is caught here.
void CurrencySelector::choose(const QString &code)
{
    try {
        AppSettings::instance().setDisplayCurrency(code);
    } catch (...) {
        // The choice shows at once; only remembering it failed, which the user is told.
        AppErrorHandler::handleUncaughtError(std::current_exception());
    }
}

} // namespace features::calculator
