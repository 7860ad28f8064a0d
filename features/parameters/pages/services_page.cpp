/*
 * Supplies the price editor page with the services: the controller provides the prices, takes the
 * edits and saves them, while the base class does the layout and the save sequence.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/services_page.h"

#include "features/parameters/controllers/services_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/settings/utils/offer_settings_page_gate.h"

namespace features::parameters {

ServicesPage::ServicesPage(QWidget *parent)
    : PriceParametersEditorPage(parent)
    , controller_(new ServicesController(this))
{
    setObjectName(QStringLiteral("servicesPage"));
    // Must precede build, which asks the controller for its parameters and for canSave while it
    // lays out the page.
    controller_->initialize();
    ServicesController *controller = controller_;
    // Filled by position in the order of Config; the empty braces at the end mean no widgets above
    // the list.
    build(Config{
        QStringLiteral("services_title"),
        QStringLiteral("services_saved"),
        [controller] { return controller->parameters(); },
        [controller](const QString &key, double value, PriceCurrency currency, bool isValid) {
            controller->updateParameter(key, value, currency, isValid);
        },
        [controller] { return controller->canSave(); },
        [controller] { return controller->save(); },
        {},
    });
    // These are the rights at construction; the base class reads them again on each save.
    settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                            QStringLiteral("parameters_manager_only"));
}

ServicesPage::~ServicesPage() = default;

QCoro::Task<void> ServicesPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"), [] { return new ServicesPage; });
}

} // namespace features::parameters
