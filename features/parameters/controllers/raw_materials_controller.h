#pragma once

#include "core/models/bom_price_parameter.h"
#include "core/models/organization_settings_save_result.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace features::parameters {

// The working copy behind the raw materials page: every unit price except the services and the
// two steel sheet prices, which have pages of their own.
class RawMaterialsController : public QObject {
    Q_OBJECT

public:
    explicit RawMaterialsController(QObject *parent = nullptr);

    // Copies the stored unit prices.
    void initialize();

    // The raw-material prices as edited, in list order.
    QList<BomPriceParameter> parameters() const;
    bool hasChanges() const;
    bool isValid() const;
    bool canSave() const { return hasChanges() && isValid(); }

    // Service and steel keys, and keys that are not prices, are ignored.
    void updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid);

    // Writes the edited raw-material prices into the unit prices as they are stored now, so
    // service and steel prices saved meanwhile on their own pages (or on another computer) are
    // kept. The result says whether the tenant's document got them; when it did not, the store is
    // put back as it was, so the prices on this computer never differ from the firm's.
    QCoro::Task<OrganizationSettingsSaveResult> save();

Q_SIGNALS:
    void changed();

private:
    QList<BomPriceParameter> tempParams_;
    QHash<QString, bool> validity_;
};

} // namespace features::parameters
