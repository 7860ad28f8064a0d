#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace common { class AppSwitchRow; }

namespace features::offers {

class CreateOfferCurrencySelector;
class CreateOfferTextField;

// The offer settings card: the read-only offer number, the quantity beside the currency, the
// VAT switch in its frame and the price the offer will carry.
class CreateOfferSettingsCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxQuantityDigits = 3;

    CreateOfferSettingsCard(const QString &offerNumber, const QString &currencyCode, bool isVatFree,
                            std::function<void(const QString &)> onCurrencyChanged,
                            std::function<void(bool)> onVatFreeChanged, QWidget *parent = nullptr);

    CreateOfferTextField *offerNumberField() const { return offerNumber_; }
    CreateOfferTextField *quantityField() const { return quantity_; }
    CreateOfferCurrencySelector *currencySelector() const { return currency_; }
    AppSwitchRow *vatSwitch() const { return vat_; }

    void setCurrency(const QString &code);
    // The switch is on for an offer with VAT.
    void setVatFree(bool isVatFree);

private:
    void relabelVat();

    bool isVatFree_;
    CreateOfferTextField *offerNumber_;
    CreateOfferTextField *quantity_;
    CreateOfferCurrencySelector *currency_;
    QLabel *vatLabel_;
    AppSwitchRow *vat_;
};

} // namespace features::offers
