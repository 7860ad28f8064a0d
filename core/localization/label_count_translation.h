#pragma once

#include <QString>

namespace core {

// Texts about a number of things ("sent to 3 devices"). English and German change the noun after
// exactly one; Turkish does not.
class LabelCountTranslation {
public:
    // The text of `key` with "{count}" filled in. For exactly one thing the row `key` + "_one"
    // is taken where the table has it ("1 device", "1 Gerät"); any other count, and a language
    // without that row, uses `key` itself.
    static QString translate(const QString &key, qint64 count);
};

} // namespace core
