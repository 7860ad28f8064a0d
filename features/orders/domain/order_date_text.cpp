/*
 * Writes and reads the text form of an order's instants on top of the offers' date text, adding
 * back the microseconds that the shared parser drops.
 */
#include "features/orders/domain/order_date_text.h"
#include "features/features_namespace.h"

#include "features/offers/domain/offer_date_text.h"

#include <QRegularExpression>

namespace features::orders {

QString OrderDateText::format(const cloud::Timestamp &instant)
{
    return offers::OfferDateText::formatLocal(instant);
}

std::optional<cloud::Timestamp> OrderDateText::tryParse(const QString &text)
{
    const std::optional<QDateTime> parsed = offers::OfferDateText::tryParse(text);
    if (!parsed)
        return std::nullopt;
    // The shared parser stops at the millisecond; the three digits after it are kept here.
    static const QRegularExpression fraction(QStringLiteral(R"([T ]\d\d:?\d\d:?\d\d[.,](\d+))"));
    const QRegularExpressionMatch match = fraction.match(text);
    // Digits four to six of the fraction, padded on the right: ".1234567" gives 456, ".1234" gives
    // 400, and three digits or fewer give 0.
    const qint64 belowMillisecond =
        match.hasMatch() ? match.captured(1).mid(3, 3).leftJustified(3, QLatin1Char('0')).toLongLong() : 0;
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(parsed->toMSecsSinceEpoch() * 1000 + belowMillisecond);
}

} // namespace features::orders
