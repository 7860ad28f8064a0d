/*
 * Restores a remembered tank from JSON and writes it back, as an object or as text. Reading
 * replaces each missing or mistyped value by a default, then limits the counts, and last corrects
 * counts and halves that do not go together. Writing checks nothing and puts out the fields as
 * they stand.
 */
#include "features/calculator/models/tank_configurator_preferences_model.h"
#include "features/features_namespace.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace features::calculator {

namespace {

// Gives 2 for a missing key or anything but a finite number. Otherwise 2.5 gives 3, and 1e9 gives
// 1000000, which fromJson() then brings down to the limit of the axis.
int readCount(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return 2;
    // Halves away from zero; clamp before converting so no stored number can overflow an int.
    const double rounded = std::round(std::clamp(value.toDouble(), -1e6, 1e6));
    return int(rounded);
}

bool readFlag(const QJsonObject &json, const char *key, bool fallback)
{
    const QJsonValue value = json.value(QLatin1StringView(key));
    return value.isBool() ? value.toBool() : fallback;
}

// The literals of JSON, which toJsonText() inserts without quotes.
const char *flagText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

TankConfiguratorPreferencesModel TankConfiguratorPreferencesModel::fromJson(const QJsonObject &json)
{
    TankConfiguratorPreferencesModel record;
    record.aFull = std::clamp(readCount(json, "aFull"), 0, 20);
    record.bFull = std::clamp(readCount(json, "bFull"), 0, 20);
    record.hFull = std::clamp(readCount(json, "hFull"), 0, 4);
    record.aHalf = readFlag(json, "aHalf", false);
    record.bHalf = readFlag(json, "bHalf", false);
    record.hHalf = readFlag(json, "hHalf", false);
    // These corrections need the limited counts: a stored -5 has become 0 by now and so gets its
    // half below. A height of 4 with a half becomes 3 with a half; the half wins over the fourth
    // module.
    if (record.hHalf && record.hFull > 3)
        record.hFull = 3;
    if (record.aFull == 0)
        record.aHalf = true;
    if (record.bFull == 0)
        record.bHalf = true;
    if (record.hFull == 0)
        record.hHalf = true;
    record.isStainless = readFlag(json, "isStainless", true);
    record.isOfficial = readFlag(json, "isOfficial", false);
    return record;
}

QJsonObject TankConfiguratorPreferencesModel::toJson() const
{
    return QJsonObject{
        {QStringLiteral("aFull"), aFull},        {QStringLiteral("aHalf"), aHalf},
        {QStringLiteral("bFull"), bFull},        {QStringLiteral("bHalf"), bHalf},
        {QStringLiteral("hFull"), hFull},        {QStringLiteral("hHalf"), hHalf},
        {QStringLiteral("isStainless"), isStainless}, {QStringLiteral("isOfficial"), isOfficial},
    };
}

// The inserted values are only integers and the words true and false, so nothing needs escaping.
QString TankConfiguratorPreferencesModel::toJsonText() const
{
    // Written by hand: a JSON object of Qt sorts its keys, and the stored text keeps the order
    // the configurator shows its cells in.
    return QStringLiteral("{\"aFull\":%1,\"aHalf\":%2,\"bFull\":%3,\"bHalf\":%4,\"hFull\":%5,"
                          "\"hHalf\":%6,\"isStainless\":%7,\"isOfficial\":%8}")
        .arg(aFull)
        .arg(QLatin1StringView(flagText(aHalf)))
        .arg(bFull)
        .arg(QLatin1StringView(flagText(bHalf)))
        .arg(hFull)
        .arg(QLatin1StringView(flagText(hHalf)))
        .arg(QLatin1StringView(flagText(isStainless)))
        .arg(QLatin1StringView(flagText(isOfficial)));
}

} // namespace features::calculator
