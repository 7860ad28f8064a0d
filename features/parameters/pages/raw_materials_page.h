#pragma once

#include "features/features_namespace.h"
#include "features/parameters/pages/price_parameters_editor_page.h"

#include <QCoroTask>

class QLabel;

namespace common {
class AppShortcutLink;
}

namespace features::parameters {

class RawMaterialsController;

// The raw-material unit prices. The steel sheet prices are kept per thickness on the thickness
// rules page, to which the page links once that page is installed on the parameters page.
class RawMaterialsPage : public PriceParametersEditorPage {
    Q_OBJECT

public:
    explicit RawMaterialsPage(QWidget *parent = nullptr);
    ~RawMaterialsPage() override;

    // Pushes the page when the signed-in user may edit the prices; otherwise only the refusal.
    static QCoro::Task<void> open(QWidget *context);

    RawMaterialsController &controller() const { return *controller_; }
    AppShortcutLink *thicknessRulesLink() const { return thicknessRulesLink_; }

private:
    RawMaterialsController *controller_;
    AppShortcutLink *thicknessRulesLink_ = nullptr;
};

} // namespace features::parameters
