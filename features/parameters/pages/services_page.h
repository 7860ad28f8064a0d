#pragma once

#include "features/features_namespace.h"
#include "features/parameters/pages/price_parameters_editor_page.h"

#include <QCoroTask>

namespace features::parameters {

class ServicesController;

// The six service prices: labour, electricity, transport, its base price, montage and its bonus.
class ServicesPage : public PriceParametersEditorPage {
    Q_OBJECT

public:
    explicit ServicesPage(QWidget *parent = nullptr);
    ~ServicesPage() override;

    // Pushes the page when the signed-in user may edit the prices; otherwise only the refusal.
    static QCoro::Task<void> open(QWidget *context);

    ServicesController &controller() const { return *controller_; }

private:
    ServicesController *controller_;
};

} // namespace features::parameters
