#include "core/utils/fixed_point_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace core {

QString FixedPointText::format(double value, int fractionDigits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");

    const int digits = std::max(0, fractionDigits);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    // A double m * 2^e has at most -e binary fraction digits, and each of them adds exactly one
    // decimal digit; printing that many digits writes the value exactly, so the rounding below
    // sees the true remainder instead of an already rounded one.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const int exactDigits = std::clamp(53 - exponent, 0, 1075);
    const int precision = std::max(digits + 1, exactDigits);

    std::string text(precision + 400, '\0');
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                            std::chars_format::fixed, precision);
    text.resize(end - text.data());

    const std::size_t point = text.find('.');
    std::string integerPart = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    const bool roundUp = fraction.size() > std::size_t(digits) && fraction[digits] >= '5';
    fraction.resize(digits, '0');

    if (roundUp) {
        std::string kept = integerPart + fraction;
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
        integerPart = kept.substr(0, kept.size() - digits);
        fraction = kept.substr(kept.size() - digits);
    }

    std::string result = negative ? "-" : "";
    result += integerPart;
    if (digits > 0)
        result += '.' + fraction;
    return QString::fromLatin1(result.data(), qsizetype(result.size()));
}

} // namespace core
