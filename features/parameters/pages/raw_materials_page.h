#pragma once

#include "features/features_namespace.h"
#include "features/parameters/pages/price_parameters_editor_page.h"

#include <QCoroTask>

#include <functional>

class QLabel;

namespace common {
class AppShortcutLink;
}

namespace features::parameters {

class RawMaterialsController;

// The raw-material unit prices. The steel sheet prices are kept per thickness on the thickness
// rules page, to which the page links.
class RawMaterialsPage : public PriceParametersEditorPage {
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget *()>;

    explicit RawMaterialsPage(QWidget *parent = nullptr);
    ~RawMaterialsPage() override;

    // Pushes the page when the signed-in user may edit the prices; otherwise only the refusal.
    static QCoro::Task<void> open(QWidget *context);
    // The thickness rules page the link opens; without one the link is not shown.
    static void setThicknessRulesPageFactory(PageFactory factory);

    RawMaterialsController &controller() const { return *controller_; }
    AppShortcutLink *thicknessRulesLink() const { return thicknessRulesLink_; }

private:
    RawMaterialsController *controller_;
    AppShortcutLink *thicknessRulesLink_ = nullptr;
};

} // namespace features::parameters
