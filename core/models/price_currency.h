#pragma once

#include <QString>

#include <optional>

namespace core {

// The currency a unit price is given in; stored by name ("usd", "eur", "tl").
enum class PriceCurrency { usd, eur, tl };

QString priceCurrencyName(PriceCurrency currency);
// The currency with exactly this name; none for any other text.
std::optional<PriceCurrency> priceCurrencyFromName(const QString &name);
// The display currency code of the settings ("USD", "EUR", "TL"), trimmed and in any case;
// anything that is not dollars or euros is lira.
PriceCurrency priceCurrencyFromDisplayCode(const QString &code);

} // namespace core
