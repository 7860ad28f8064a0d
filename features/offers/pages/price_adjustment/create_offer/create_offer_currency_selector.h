#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::offers {

class PriceCurrencyToggle;

// The offer currency of the form as a TL/USD/EUR toggle. Shows the currency of the code it is
// given (anything but "USD" and "EUR" is lira) and reports the chosen code.
class CreateOfferCurrencySelector : public QWidget {
    Q_OBJECT

public:
    CreateOfferCurrencySelector(const QString &code, std::function<void(const QString &)> onChanged,
                                QWidget *parent = nullptr);

    void setCode(const QString &code);
    PriceCurrencyToggle *toggle() const { return toggle_; }
    // Chooses `code` as the user would.
    void choose(const QString &code);

private:
    std::function<void(const QString &)> onChanged_;
    PriceCurrencyToggle *toggle_;
};

} // namespace features::offers
