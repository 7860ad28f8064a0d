/*
 * Reads numbers from a rollup document, where a field may be stored as an integer or a double.
 * number() alone decides between absent, numeric and wrong type; the other two build on it and
 * turn absence into zero.
 */
#include "features/reporting/domain/reporting_firestore_fields.h"

#include "core/utils/format_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace features::reporting {

std::optional<double> ReportingFirestoreFields::number(const cloud::MapValue &data, const QString &key)
{
    const auto found = data.find(key);
    if (found == data.end() || found->second.isNull())
        return std::nullopt;
    const cloud::Value &value = found->second;
    if (value.isInteger())
        return double(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    throw core::FormatException(QStringLiteral("Report rollup field %1 is not a number").arg(key));
}

qint64 ReportingFirestoreFields::integer(const cloud::MapValue &data, const QString &key)
{
    // A stored integer is returned directly, since the way through double would round values
    // beyond 2^53.
    const auto found = data.find(key);
    if (found != data.end() && found->second.isInteger())
        return found->second.toInteger();
    const std::optional<double> value = number(data, key);
    // NaN has to leave here, because clamp would hand it on to the integer conversion. Otherwise
    // 2.9 becomes 2 and -2.9 becomes -2.
    if (!value || std::isnan(*value))
        return 0;
    // A count far beyond any firm's is clamped rather than left to an undefined conversion.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    return qint64(std::trunc(std::clamp(*value, -limit, limit)));
}

double ReportingFirestoreFields::real(const cloud::MapValue &data, const QString &key)
{
    return number(data, key).value_or(0.0);
}

} // namespace features::reporting
