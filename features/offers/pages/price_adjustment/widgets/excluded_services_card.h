#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace common { class AppSwitchRow; }

namespace features::offers {

class PriceAdjustmentState;

// "excluded_services_title": a switch for shipping and one for assembly, each on while the
// service is part of the price. Turning one drops a manual price typed for the old cost basis.
class ExcludedServicesCard : public QWidget {
    Q_OBJECT

public:
    explicit ExcludedServicesCard(PriceAdjustmentState *state, QWidget *parent = nullptr);

    AppSwitchRow *shippingRow() const { return shipping_.row; }
    AppSwitchRow *assemblyRow() const { return assembly_.row; }

private:
    struct ServiceRow {
        QString key;
        AppSwitchRow *row = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
    };

    ServiceRow makeRow(const QString &key, std::function<void(bool)> onChanged);
    void refreshRow(ServiceRow &row, bool excluded);
    void refresh();

    PriceAdjustmentState *state_;
    ServiceRow shipping_;
    ServiceRow assembly_;
};

} // namespace features::offers
