/*
 * Builds a price row's texts from its key. The unit goes through a table of Turkish words and a
 * translation key derived from the word, the name straight through the price key; an empty
 * translation falls back to the Turkish word or the stored name.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/price_parameter_row_labels.h"

#include "core/localization/label_translation.h"

#include <QHash>

namespace features::parameters {

namespace {

// The units are kept in Turkish, the firm's own language; the translation key is derived from it.
const QHash<QString, QString> &unitWords()
{
    // Built once on the first call, so the iterators unitLabel takes from separate calls belong to
    // the same map and may be compared.
    static const QHash<QString, QString> words = [] {
        QHash<QString, QString> map;
        const auto put = [&map](std::initializer_list<const char *> keys, const QString &word) {
            for (const char *key : keys)
                map.insert(QString::fromLatin1(key), word);
        };
        put({"steel_stainless", "steel_galvanized"}, QStringLiteral("kg"));
        put({"ladder_base", "epdm", "level_hose"}, QStringLiteral("m"));
        put({"seal_18mm", "seal_30x30", "kaide", "plastic_cover", "glue_502", "silicone", "spray_paint"},
            QStringLiteral("adet"));
        put({"bolt_stainless", "bolt_galvanized", "fittings_stainless", "fittings_galvanized"},
            QStringLiteral("takım"));
        put({"welding_wire", "electricity", "transport_base"}, QStringLiteral("depo geneli"));
        put({"labor", "montage", "montage_bonus"}, QStringLiteral("modül adedi için"));
        put({"transport"}, QStringLiteral("parça adedi için"));
        return map;
    }();
    return words;
}

// Turns "modül adedi için" into "modul_adedi_icin". Only the listed lower-case letters and the
// space are replaced, so a new unit word with another special letter needs an entry here.
QString asciiKeyPart(QString word)
{
    static const std::pair<QChar, QChar> replacements[] = {
        {QChar(0x0131), QLatin1Char('i')}, {QChar(0x00FC), QLatin1Char('u')}, {QChar(0x00F6), QLatin1Char('o')},
        {QChar(0x00E7), QLatin1Char('c')}, {QChar(0x015F), QLatin1Char('s')}, {QChar(0x011F), QLatin1Char('g')},
        {QLatin1Char(' '), QLatin1Char('_')}};
    for (const auto &[from, to] : replacements)
        word.replace(from, to);
    return word;
}

} // namespace

QString PriceParameterRowLabels::unitLabel(const QString &key)
{
    const auto word = unitWords().constFind(key);
    if (word == unitWords().constEnd())
        return QString();
    // For "bolt_stainless" the word is "takım", so the translation looked up is "unit_takim".
    const QString translated = LabelTranslation::translate(QStringLiteral("unit_") + asciiKeyPart(*word));
    return translated.isEmpty() ? *word : translated;
}

QString PriceParameterRowLabels::displayName(const BomPriceParameter &parameter)
{
    const QString translated = LabelTranslation::translate(QStringLiteral("bom_item_") + parameter.key());
    return translated.isEmpty() ? parameter.name() : translated;
}

} // namespace features::parameters
