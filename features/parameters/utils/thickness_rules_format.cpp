/*
 * Maps slot keys to the thicknesses of a material profile and formats, compares and checks those
 * values. The layer keys are built by normalLayerSlotKey and taken apart again in slotValue, so
 * their form must change in both places together.
 */
#include "features/parameters/utils/thickness_rules_format.h"

#include "core/localization/label_translation.h"
#include "core/models/bom_price_parameter.h"
#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::parameters {

const QStringList &ThicknessRulesFormat::slotKeys()
{
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("roofNormal")};
        // Adds 1 + 2 + 3 + 4 = 10 layer slots; with the roof slot before them and the five keys
        // after them that makes sixteen.
        for (int k = 1; k <= 4; ++k) {
            for (int n = 1; n <= k; ++n)
                list.append(normalLayerSlotKey(k, n));
        }
        list << QStringLiteral("baseLow") << QStringLiteral("baseK3") << QStringLiteral("baseK4")
             << QStringLiteral("tension") << QStringLiteral("post");
        return list;
    }();
    return keys;
}

QString ThicknessRulesFormat::normalLayerSlotKey(int layerCount, int layer)
{
    return QStringLiteral("normalLayer_%1_%2").arg(layerCount).arg(layer);
}

QString ThicknessRulesFormat::baseSlotKeyForLayerCount(int layerCount)
{
    // Five or more layers share the slot for four, and counts below three, zero included, use
    // "baseLow".
    if (layerCount >= 4)
        return QStringLiteral("baseK4");
    if (layerCount == 3)
        return QStringLiteral("baseK3");
    return QStringLiteral("baseLow");
}

VolumeAwareThickness ThicknessRulesFormat::slotValue(const MaterialThicknessProfile &profile, const QString &slotKey)
{
    if (slotKey == u"roofNormal")
        return profile.roofNormalMm();
    if (slotKey == u"baseLow")
        return profile.baseForLowK();
    if (slotKey == u"baseK3")
        return profile.baseForK3Mm();
    if (slotKey == u"baseK4")
        return profile.baseForK4Mm();
    if (slotKey == u"tension")
        return profile.tensionThicknessMm();
    if (slotKey == u"post")
        return profile.postThicknessMm();
    if (slotKey.startsWith(u"normalLayer_")) {
        // "normalLayer_3_2" splits into three parts, giving k = 3 and n = 2.
        const QStringList parts = slotKey.split(u'_');
        if (parts.size() == 3) {
            const int k = parts.at(1).toInt();
            const int n = parts.at(2).toInt();
            const auto row = profile.normalLayerMmByK().find(k);
            // Layers count from 1 and the row from 0, so layer 2 is element 1. A part that is not
            // a number becomes 0 and fails the lower bound; a row with fewer layers than asked for
            // gives the empty value.
            if (row != profile.normalLayerMmByK().end() && n >= 1 && n <= row->second.size())
                return row->second.at(n - 1);
        }
    }
    return {};
}

bool ThicknessRulesFormat::mmEquals(double a, double b)
{
    // Both sides are normalised first, and the tolerance absorbs the rounding noise of doubles
    // that an exact comparison would trip over.
    return std::abs(normalizeDynamicSheetThicknessPriceMm(a) - normalizeDynamicSheetThicknessPriceMm(b)) < 0.001;
}

QString ThicknessRulesFormat::mmLabel(double mm, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, mm) + QStringLiteral(" mm");
}

std::optional<QString> ThicknessRulesFormat::positiveValidator(const QString &text, const QString &languageCode)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("please_enter_value");
    const std::optional<double> value = LocaleNumberHelper::tryParse(text.trimmed(), languageCode);
    // "0" and "-1" parse but still end in the key below, as does text that is not a number.
    if (value && *value > 0)
        return std::nullopt;
    return QStringLiteral("thickness_rules_positive_required");
}

QString ThicknessRulesFormat::priceSuffix(PriceCurrency currency, const QString &languageCode)
{
    // Stays for a currency that is neither usd nor eur.
    QString code = QStringLiteral("TL");
    if (currency == PriceCurrency::usd)
        code = QStringLiteral("USD");
    else if (currency == PriceCurrency::eur)
        code = QStringLiteral("EUR");
    return QStringLiteral(" ") + code + LabelTranslation::translate(QStringLiteral("thickness_rules_price_per_kg"), languageCode);
}

} // namespace features::parameters
