/*
 * Converts a thickness profile to JSON and back, and gathers the distinct thicknesses it holds.
 * Both layer tables go through the same two helpers, tableToJson and readTable, which are told how
 * to handle a single item, so the normal and the official table follow the same row rules. Reading
 * falls back field by field, and inside a table row by row, so one bad entry costs no more than
 * its own row. The base thickness for low K can be stored in three forms, which are tried in a
 * fixed order before the fallback is used.
 */
#include "core/models/material_thickness_profile.h"

#include <QJsonArray>

namespace core {

namespace {

// These bounds decide which row keys readTable accepts and which rows it fills in, so a change to
// either moves both together.
constexpr int kMinLayers = 1;
constexpr int kMaxLayers = 4;

// JSON objects have text keys only, so K is written as "1", "2" and so on; readTable parses it
// back to a number.
template<typename Row>
QJsonObject tableToJson(const std::map<int, Row> &table, const auto &itemToJson)
{
    QJsonObject json;
    for (const auto &[k, row] : table) {
        QJsonArray items;
        for (const auto &item : row)
            items.append(itemToJson(item));
        json.insert(QString::number(k), items);
    }
    return json;
}

// Rows of the stored table whose K is 1..4 and whose length is K; every K the stored table lacks
// (or holds wrongly) comes from the fallback.
template<typename Row>
std::map<int, Row> readTable(const QJsonValue &raw, const std::map<int, Row> &fallback, const auto &readItem)
{
    if (!raw.isObject())
        return fallback;
    std::map<int, Row> table;
    const QJsonObject stored = raw.toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        bool ok = false;
        // A key with spaces around it still counts, so "2" and " 2 " name the same row. If both
        // hold a full row, the one visited later replaces the other.
        const int k = it.key().trimmed().toInt(&ok);
        if (!ok || k < kMinLayers || k > kMaxLayers || !it.value().isArray())
            continue;
        Row row;
        for (const QJsonValue &item : it.value().toArray()) {
            // An unreadable item is left out here, which makes the row too short for the length
            // check below. For K = 3, two good items and a bad one give two entries, and the whole
            // row is dropped rather than its layers shifting down by one.
            if (const auto value = readItem(item))
                row.append(*value);
        }
        if (row.size() == k)
            table[k] = row;
    }
    // Runs after all stored rows are read, so that a good stored row is kept ahead of the
    // fallback's. From here on the table has an entry for each K from 1 to 4; a K that the
    // fallback lacks too gets an empty row.
    for (int k = kMinLayers; k <= kMaxLayers; ++k) {
        if (!table.contains(k)) {
            const auto fromFallback = fallback.find(k);
            table[k] = fromFallback == fallback.end() ? Row() : fromFallback->second;
        }
    }
    return table;
}

// A missing key reaches tryParse as an undefined value, so absent and unreadable fields both end
// at the fallback.
VolumeAwareThickness thicknessOr(const QJsonObject &json, const char *key, const VolumeAwareThickness &fallback)
{
    return VolumeAwareThickness::tryParse(json.value(QLatin1String(key))).value_or(fallback);
}

} // namespace

MaterialThicknessProfile::MaterialThicknessProfile(VolumeAwareThickness roofNormalMm, double roofOfficialMm,
                                                   NormalLayerTable normalLayerMmByK, OfficialLayerTable officialLayerMmByK,
                                                   VolumeAwareThickness baseForLowK, VolumeAwareThickness baseForK3Mm,
                                                   VolumeAwareThickness baseForK4Mm, VolumeAwareThickness tensionThicknessMm,
                                                   VolumeAwareThickness postThicknessMm)
    : roofNormalMm_(std::move(roofNormalMm))
    , roofOfficialMm_(roofOfficialMm)
    , normalLayerMmByK_(std::move(normalLayerMmByK))
    , officialLayerMmByK_(std::move(officialLayerMmByK))
    , baseForLowK_(std::move(baseForLowK))
    , baseForK3Mm_(std::move(baseForK3Mm))
    , baseForK4Mm_(std::move(baseForK4Mm))
    , tensionThicknessMm_(std::move(tensionThicknessMm))
    , postThicknessMm_(std::move(postThicknessMm))
{
}

// The keys written here are the ones fromJson looks up, so renaming one means changing both. The
// extra "baseVolumeRules" entry holds just the inner rule list of the base ladder, not the whole
// object stored under "baseForLowK".
QJsonObject MaterialThicknessProfile::toJson() const
{
    QJsonObject json{
        {QStringLiteral("roofNormalMm"), roofNormalMm_.toJson()},
        {QStringLiteral("roofOfficialMm"), roofOfficialMm_},
        {QStringLiteral("normalLayerMmByK"),
         tableToJson(normalLayerMmByK_, [](const VolumeAwareThickness &t) { return t.toJson(); })},
        {QStringLiteral("officialLayerMmByK"), tableToJson(officialLayerMmByK_, [](double mm) { return QJsonValue(mm); })},
        {QStringLiteral("baseForLowK"), baseForLowK_.toJson()},
        {QStringLiteral("baseForK3Mm"), baseForK3Mm_.toJson()},
        {QStringLiteral("baseForK4Mm"), baseForK4Mm_.toJson()},
        {QStringLiteral("tensionThicknessMm"), tensionThicknessMm_.toJson()},
        {QStringLiteral("postThicknessMm"), postThicknessMm_.toJson()},
    };
    // Readers of the older form only knew the base ladder under this key.
    if (baseForLowK_.isLadder())
        json.insert(QStringLiteral("baseVolumeRules"), baseForLowK_.toJson().toObject().value(QStringLiteral("volumeRules")));
    return json;
}

MaterialThicknessProfile MaterialThicknessProfile::fromJson(const std::optional<QJsonObject> &json,
                                                            const MaterialThicknessProfile &fallback)
{
    if (!json)
        return fallback;
    const QJsonObject &map = *json;

    const QJsonValue roofOfficial = map.value(QStringLiteral("roofOfficialMm"));
    // Some stored profiles name the normal table "normalLayersByK"; that name wins when both are
    // there.
    const QJsonValue otherNormal = map.value(QStringLiteral("normalLayersByK"));
    // A null under the other name counts as absent, so it does not hide a table stored under
    // "normalLayerMmByK".
    const QJsonValue normalRaw = otherNormal.isUndefined() || otherNormal.isNull()
        ? map.value(QStringLiteral("normalLayerMmByK"))
        : otherNormal;

    // The first form that parses wins: "baseForLowK", then "baseVolumeRules", then the three
    // separate numbers. As toJson can write the first two side by side, the complete one has to be
    // tried first.
    std::optional<VolumeAwareThickness> baseForLowK = VolumeAwareThickness::tryParse(map.value(QStringLiteral("baseForLowK")));
    if (!baseForLowK)
        baseForLowK = VolumeAwareThickness::tryParse(map.value(QStringLiteral("baseVolumeRules")));
    if (!baseForLowK) {
        const auto number = [&](const char *key) {
            const QJsonValue value = map.value(QLatin1String(key));
            return value.isDouble() ? value.toDouble() : 0.0;
        };
        const double threshold = number("baseVolumeThresholdM3");
        const double low = number("baseLowVolumeMm");
        const double high = number("baseHighVolumeMm");
        // Missing or non-numeric entries were read as 0, so this one test also catches them. A
        // threshold of 20 with 2 and 3 gives a ladder of one rule, while the same threshold
        // without the high value gives none and leaves the base to the fallback.
        if (threshold > 0 && low > 0 && high > 0)
            baseForLowK = VolumeAwareThickness::ladder({BaseVolumeThresholdRule(threshold, low, high)});
    }

    return MaterialThicknessProfile(
        thicknessOr(map, "roofNormalMm", fallback.roofNormalMm()),
        roofOfficial.isDouble() ? roofOfficial.toDouble() : fallback.roofOfficialMm(),
        readTable(normalRaw, fallback.normalLayerMmByK(),
                  [](const QJsonValue &item) { return VolumeAwareThickness::tryParse(item); }),
        readTable(map.value(QStringLiteral("officialLayerMmByK")), fallback.officialLayerMmByK(),
                  [](const QJsonValue &item) { return item.isDouble() ? std::optional<double>(item.toDouble()) : std::nullopt; }),
        baseForLowK.value_or(fallback.baseForLowK()),
        thicknessOr(map, "baseForK3Mm", fallback.baseForK3Mm()),
        thicknessOr(map, "baseForK4Mm", fallback.baseForK4Mm()),
        thicknessOr(map, "tensionThicknessMm", fallback.tensionThicknessMm()),
        thicknessOr(map, "postThicknessMm", fallback.postThicknessMm()));
}

// Works through a small add step that drops values not above zero and values already listed. If
// the parts give 2, 3, 2 and 0 in turn, the result is 2, 3. Values are compared exactly, so two
// thicknesses that differ in the last digit both stay.
QList<double> MaterialThicknessProfile::collectThicknessMmValues() const
{
    QList<double> values;
    const auto add = [&](double mm) {
        if (mm > 0 && !values.contains(mm))
            values.append(mm);
    };
    add(roofOfficialMm_);
    for (const VolumeAwareThickness *part : {&roofNormalMm_, &baseForLowK_, &baseForK3Mm_, &baseForK4Mm_,
                                             &tensionThicknessMm_, &postThicknessMm_}) {
        for (double mm : part->collectMmValues())
            add(mm);
    }
    // The maps are ordered by key, so rows come in ascending K and the first-seen order is the
    // same on every call.
    for (const auto &[k, row] : normalLayerMmByK_) {
        for (const VolumeAwareThickness &layer : row) {
            for (double mm : layer.collectMmValues())
                add(mm);
        }
    }
    for (const auto &[k, row] : officialLayerMmByK_) {
        for (double mm : row)
            add(mm);
    }
    return values;
}

} // namespace core
