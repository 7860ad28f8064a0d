/*
 * Supplies the built-in chrome and galvanised thickness profiles and converts a pair of profiles
 * to and from JSON. Stored text passes through fromJsonString to fromJson, which hands each
 * material's map to MaterialThicknessProfile together with that material's built-in profile. The
 * built-in profiles are shared constants that are copied into a rules object when it needs them.
 */
#include "core/models/thickness_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace core {

namespace {

using Fixed = VolumeAwareThickness;

// One row of a normal layer table, bottom layer first.
QList<VolumeAwareThickness> fixedRow(std::initializer_list<double> mm)
{
    QList<VolumeAwareThickness> row;
    for (double value : mm)
        row.append(Fixed::fixed(value));
    return row;
}

// Each key holds as many thicknesses as its number says: 3 holds 2.5, 2.0 and 1.5. Both built-in
// profiles use this table, so a change here affects both materials.
MaterialThicknessProfile::OfficialLayerTable officialDefaults()
{
    return {{1, {1.5}}, {2, {2.0, 1.5}}, {3, {2.5, 2.0, 1.5}}, {4, {3.0, 2.5, 2.0, 1.5}}};
}

} // namespace

ThicknessRules::ThicknessRules(MaterialThicknessProfile chrome, MaterialThicknessProfile galvanized)
    : chrome_(std::move(chrome))
    , galvanized_(std::move(galvanized))
{
}

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the returned reference.
const MaterialThicknessProfile &ThicknessRules::defaultChromeProfile()
{
    // The constructor takes its values by position and several of them share a type, so two
    // swapped arguments would still compile.
    static const MaterialThicknessProfile profile(
        /* roofNormalMm */ Fixed::fixed(0.8),
        /* roofOfficialMm */ 1.5,
        /* normalLayerMmByK */
        {{1, fixedRow({1.2})}, {2, fixedRow({1.5, 1.2})}, {3, fixedRow({2.0, 1.5, 1.2})}, {4, fixedRow({2.5, 2.0, 1.5, 1.2})}},
        officialDefaults(),
        /* baseForLowK */ Fixed::ladder({BaseVolumeThresholdRule(40, 1.2, 1.5)}),
        /* baseForK3Mm */ Fixed::fixed(2.0),
        /* baseForK4Mm */ Fixed::fixed(2.5),
        /* tensionThicknessMm */ Fixed::fixed(1.5),
        /* postThicknessMm */ Fixed::fixed(2.0));
    return profile;
}

// Differs from the chrome profile in the normal rows, the three base values and the tension
// thickness; roof, official table and post thickness are the same. The normal rows here hold the
// same numbers as the official table.
const MaterialThicknessProfile &ThicknessRules::defaultGalvanizedProfile()
{
    static const MaterialThicknessProfile profile(
        /* roofNormalMm */ Fixed::fixed(0.8),
        /* roofOfficialMm */ 1.5,
        /* normalLayerMmByK */
        {{1, fixedRow({1.5})}, {2, fixedRow({2.0, 1.5})}, {3, fixedRow({2.5, 2.0, 1.5})}, {4, fixedRow({3.0, 2.5, 2.0, 1.5})}},
        officialDefaults(),
        /* baseForLowK */ Fixed::ladder({BaseVolumeThresholdRule(40, 1.5, 2.0)}),
        /* baseForK3Mm */ Fixed::fixed(2.5),
        /* baseForK4Mm */ Fixed::fixed(3.0),
        /* tensionThicknessMm */ Fixed::fixed(2.0),
        /* postThicknessMm */ Fixed::fixed(2.0));
    return profile;
}

ThicknessRules ThicknessRules::defaults()
{
    return ThicknessRules(defaultChromeProfile(), defaultGalvanizedProfile());
}

// An omitted profile is taken over from this object, so passing only chrome keeps the current
// galvanised profile.
ThicknessRules ThicknessRules::copyWith(std::optional<MaterialThicknessProfile> chrome,
                                        std::optional<MaterialThicknessProfile> galvanized) const
{
    return ThicknessRules(chrome ? std::move(*chrome) : chrome_.copyWith(),
                          galvanized ? std::move(*galvanized) : galvanized_.copyWith());
}

QJsonObject ThicknessRules::toJson() const
{
    return QJsonObject{{QStringLiteral("chrome"), chrome_.toJson()}, {QStringLiteral("galvanized"), galvanized_.toJson()}};
}

QString ThicknessRules::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

ThicknessRules ThicknessRules::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return defaults();
    const QJsonObject map = value.toObject();
    // Each material falls back on its own: when "chrome" is missing or not a map, the default
    // chrome profile is used and a stored "galvanized" map is still read.
    const auto profile = [&](const char *key, const MaterialThicknessProfile &fallback) {
        const QJsonValue stored = map.value(QLatin1String(key));
        return stored.isObject() ? MaterialThicknessProfile::fromJson(stored.toObject(), fallback) : fallback;
    };
    return ThicknessRules(profile("chrome", defaultChromeProfile()), profile("galvanized", defaultGalvanizedProfile()));
}

ThicknessRules ThicknessRules::fromJsonString(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return defaults();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // A parse error discards the whole text; nothing before the error position is kept.
    if (error.error != QJsonParseError::NoError)
        return defaults();
    // A top-level array is valid JSON but no rules; fromJson turns it into the defaults.
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

} // namespace core
