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

// The working copy behind the services page: the six service prices.
class ServicesController : public QObject {
    Q_OBJECT

public:
    explicit ServicesController(QObject *parent = nullptr);

    // Copies the stored service prices.
    void initialize();

    // The service prices as edited, in service order.
    QList<BomPriceParameter> parameters() const { return tempParams_; }
    bool hasChanges() const;
    bool isValid() const;
    bool canSave() const { return hasChanges() && isValid(); }

    // Keys other than the service keys are ignored.
    void updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid);

    // Replaces the service prices in the unit prices as they are stored now. The result says
    // whether the tenant's document got them; when it did not, the store is put back as it was.
    QCoro::Task<OrganizationSettingsSaveResult> save();

Q_SIGNALS:
    void changed();

private:
    QList<BomPriceParameter> tempParams_;
    QHash<QString, bool> validity_;
};

} // namespace features::parameters
