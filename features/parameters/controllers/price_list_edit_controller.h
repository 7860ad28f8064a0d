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

// The working copy behind a page that edits one group of the unit prices. Each page owns its
// group; the other groups stay as they are stored, since other pages (or other computers) may
// save them meanwhile.
class PriceListEditController : public QObject {
    Q_OBJECT

public:
    // Copies the group's stored prices.
    void initialize();

    // The group's prices as edited, in the page's order.
    QList<BomPriceParameter> parameters() const { return tempParams_; }
    bool hasChanges() const;
    bool isValid() const;
    bool canSave() const { return hasChanges() && isValid(); }

    // Keys outside the group are ignored.
    void updateParameter(const QString &key, double value, PriceCurrency currency, bool isValid);

    // Writes the edited prices into the unit prices as they are stored now. The result says
    // whether the tenant's document got them; when it did not, the store is put back as it was,
    // so the prices on this computer never differ from the firm's.
    QCoro::Task<OrganizationSettingsSaveResult> save();

Q_SIGNALS:
    void changed();

protected:
    explicit PriceListEditController(QObject *parent);

    // The group's prices out of the stored ones, in the page's order.
    virtual QList<BomPriceParameter> group(const QList<BomPriceParameter> &stored) const = 0;
    // `price` with the value and currency typed on the page.
    virtual BomPriceParameter edited(const BomPriceParameter &price, double value, PriceCurrency currency) const = 0;

private:
    QList<BomPriceParameter> tempParams_;
    QHash<QString, bool> validity_;
};

} // namespace features::parameters
