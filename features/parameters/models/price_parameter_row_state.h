#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::parameters {

// What one price row holds apart from its widgets: the typed text in the language it was
// formatted in, and the chosen currency.
class PriceParameterRowState {
public:
    struct Update {
        double value = 0;  // 0 when the text is not a number
        PriceCurrency currency = PriceCurrency::tl;
        bool isValid = false;
    };

    PriceParameterRowState(double value, PriceCurrency currency, QString languageCode);

    const QString &text() const { return text_; }
    PriceCurrency currency() const { return currency_; }
    const QString &languageCode() const { return languageCode_; }

    void setText(QString text) { text_ = std::move(text); }
    void setCurrency(PriceCurrency currency) { currency_ = currency; }
    // A number is rewritten in the new language's notation; a text that was not a number stays
    // as typed. Returns whether the text changed.
    bool reformatForLanguage(const QString &languageCode);

    // What the row reports after every change: a price of 0 or more is valid.
    Update update() const;

private:
    QString text_;
    PriceCurrency currency_;
    QString languageCode_;
};

} // namespace features::parameters
