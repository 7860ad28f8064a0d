#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// Keeps an amount field's text in the language's notation while the user types: grouping is
// redone on every edit, a minus sign or letter is dropped, at most two decimals are kept, and a
// second decimal mark refuses the edit. Turkish and German write 1.234,56, other languages
// 1,234.56.
class LocaleNumberFormatter {
public:
    explicit LocaleNumberFormatter(QString languageCode);

    const QString &languageCode() const { return languageCode_; }

    // The text to show after an edit from `oldText` to `newText`; the cursor goes to its end.
    QString formatEditUpdate(const QString &oldText, const QString &newText) const;

private:
    QString languageCode_;
};

} // namespace features::offers
