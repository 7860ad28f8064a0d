/*
 * Picks the text row that fits a count and writes the number into it.
 */
#include "core/localization/label_count_translation.h"

#include "core/localization/label_translation.h"

namespace core {

QString LabelCountTranslation::translate(const QString &key, qint64 count)
{
    QString text;
    if (count == 1)
        text = LabelTranslation::translate(key + QStringLiteral("_one"));
    // Also reached for a count of 1 whose "_one" row gave no text.
    if (text.isEmpty())
        text = LabelTranslation::translate(key);
    return text.replace(QStringLiteral("{count}"), QString::number(count));
}

} // namespace core
