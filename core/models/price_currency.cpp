/*
 * Converts the currency enum to and from its stored lower-case name, and reads the display code.
 * Name lookup is exact and gives nullopt for unknown text, while display lookup falls back to
 * lira.
 */
#include "core/models/price_currency.h"

namespace core {

QString priceCurrencyName(PriceCurrency currency)
{
    switch (currency) {
    case PriceCurrency::usd:
        return QStringLiteral("usd");
    case PriceCurrency::eur:
        return QStringLiteral("eur");
    case PriceCurrency::tl:
        // Leaving the switch lets the final return also cover a value outside the enumerators.
        break;
    }
    return QStringLiteral("tl");
}

std::optional<PriceCurrency> priceCurrencyFromName(const QString &name)
{
    if (name == u"usd")
        return PriceCurrency::usd;
    if (name == u"eur")
        return PriceCurrency::eur;
    if (name == u"tl")
        return PriceCurrency::tl;
    return std::nullopt;
}

PriceCurrency priceCurrencyFromDisplayCode(const QString &code)
{
    const QString normalized = code.trimmed().toUpper();
    if (normalized == u"USD")
        return PriceCurrency::usd;
    if (normalized == u"EUR")
        return PriceCurrency::eur;
    return PriceCurrency::tl;
}

} // namespace core
