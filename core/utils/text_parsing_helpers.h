#pragma once

#include <QString>

namespace core {

// Small checks and clean-ups of text that forms, search filters and file names share.
class TextParsingHelpers {
public:
    // Groups of three from the right joined by `separator`; a leading "-" stays in front.
    static QString formatIntegerThousands(const QString &digits, const QString &separator);
    // Only ASCII digits, "," and "."; a "-" only as the first character. The empty text is not.
    static bool isLocalizedNumericInput(const QString &text);
    static bool isValidEmail(const QString &text);
    // The characters a file system refuses become spaces; white space is trimmed and collapsed.
    static QString sanitizeFileName(const QString &text);
    static QString digitsOnly(const QString &text);
    static QString keepDigitsAnd(const QString &text, const QString &allowed);
};

} // namespace core
