#pragma once

#include <QString>

#include <optional>

namespace core {

// Numbers as the firm's users write them: Turkish and German 1.234,5, every other language
// 1,234.5. Only the fixed separators are used, never a locale database: these run for every
// number on every repaint.
class LocaleNumberHelper {
public:
    // With `fractionDigits`, exactly that many decimals. Without: whole values show none, others
    // two, with a trailing ",00" or one trailing "0" dropped.
    static QString format(const QString &languageCode, double value,
                          std::optional<int> fractionDigits = std::nullopt);
    // "tr": "%12,5"; "de": "12,5 %"; any other language: "12,5%".
    static QString formatPercentage(const QString &formattedNumber, const QString &languageCode);
    // A number typed in the language's notation; no value for anything that is not one,
    // including thousands groups that are not three digits long.
    static std::optional<double> tryParse(const QString &text, const QString &languageCode);
};

} // namespace core
