/*
 * Converts the frozen thicknesses of a tank to JSON and reads them back from JSON or from a cloud
 * document. The five field names are repeated in toJson and both tryParse overloads, so a renamed
 * key has to change in all three or stored snapshots stop being readable. Parsing is all or
 * nothing: one missing or mistyped value rejects the whole snapshot.
 */
#include "features/calculator/domain/resolved_thickness_snapshot.h"
#include "features/features_namespace.h"

#include <QJsonArray>

namespace features::calculator {

double ResolvedThicknessSnapshot::layerThicknessMm(int layer) const
{
    // Layers count from 1 but the list from 0: with {2.0, 1.5}, layer 2 reads 1.5, while layers 0
    // and 3 read 0.
    if (layer < 1 || layer > layerMm.size())
        return 0.0;
    return layerMm.at(layer - 1);
}

QJsonObject ResolvedThicknessSnapshot::toJson() const
{
    QJsonArray layers;
    for (double mm : layerMm)
        layers.append(mm);
    return QJsonObject{
        {QStringLiteral("roofMm"), roofMm},       {QStringLiteral("baseMm"), baseMm},
        {QStringLiteral("layerMm"), layers},      {QStringLiteral("tensionMm"), tensionMm},
        {QStringLiteral("postMm"), postMm},
    };
}

std::optional<ResolvedThicknessSnapshot> ResolvedThicknessSnapshot::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue roof = object.value(QStringLiteral("roofMm"));
    const QJsonValue base = object.value(QStringLiteral("baseMm"));
    const QJsonValue tension = object.value(QStringLiteral("tensionMm"));
    const QJsonValue post = object.value(QStringLiteral("postMm"));
    if (!roof.isDouble() || !base.isDouble() || !tension.isDouble() || !post.isDouble())
        return std::nullopt;
    const QJsonValue layers = object.value(QStringLiteral("layerMm"));
    if (!layers.isArray())
        return std::nullopt;

    ResolvedThicknessSnapshot snapshot;
    for (const QJsonValue &layer : layers.toArray()) {
        // Skipping a bad entry instead would shift every higher layer down by one, as a layer is
        // known only by its position.
        if (!layer.isDouble())
            return std::nullopt;
        snapshot.layerMm.append(layer.toDouble());
    }
    snapshot.roofMm = roof.toDouble();
    snapshot.baseMm = base.toDouble();
    snapshot.tensionMm = tension.toDouble();
    snapshot.postMm = post.toDouble();
    return snapshot;
}

std::optional<ResolvedThicknessSnapshot> ResolvedThicknessSnapshot::tryParse(const cloud::Value &value)
{
    if (!value.isMap())
        return std::nullopt;
    const cloud::MapValue &map = value.toMap();
    // Hands out pointers into the map instead of copies; a null pointer stands for a missing key.
    const auto field = [&map](const QString &key) -> const cloud::Value * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    const cloud::Value *roof = field(QStringLiteral("roofMm"));
    const cloud::Value *base = field(QStringLiteral("baseMm"));
    const cloud::Value *tension = field(QStringLiteral("tensionMm"));
    const cloud::Value *post = field(QStringLiteral("postMm"));
    // The null tests must stay ahead of the isNumber calls, which dereference the pointers.
    if (!roof || !base || !tension || !post || !roof->isNumber() || !base->isNumber() || !tension->isNumber()
        || !post->isNumber())
        return std::nullopt;
    const cloud::Value *layers = field(QStringLiteral("layerMm"));
    if (!layers || !layers->isArray())
        return std::nullopt;

    ResolvedThicknessSnapshot snapshot;
    const cloud::ArrayValue &items = layers->toArray();
    snapshot.layerMm.reserve(qsizetype(items.size()));
    for (const cloud::Value &layer : items) {
        if (!layer.isNumber())
            return std::nullopt;
        snapshot.layerMm.append(layer.toDouble());
    }
    snapshot.roofMm = roof->toDouble();
    snapshot.baseMm = base->toDouble();
    snapshot.tensionMm = tension->toDouble();
    snapshot.postMm = post->toDouble();
    return snapshot;
}

} // namespace features::calculator
