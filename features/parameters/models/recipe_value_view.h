#pragma once

#include "core/models/base_volume_threshold_rule.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::parameters {

// One volume band of a ladder as a recipe cell lists it: "Up to 40 m³" and "1.2 mm".
struct RecipeBandLine {
    QString rangeLabel;
    QString valueLabel;

    friend bool operator==(const RecipeBandLine &, const RecipeBandLine &) = default;
};

// What a recipe cell shows for one slot: a fixed thickness, the bands of a ladder, or nothing
// (the empty view) when the slot holds no usable value.
struct RecipeValueView {
    bool byVolume = false;
    std::optional<QString> fixedLabel;
    QList<RecipeBandLine> bands;

    bool isEmpty() const { return !byVolume && !fixedLabel; }

    // n steps give n + 1 lines, the steps taken in threshold order whatever order they are
    // stored in.
    static QList<RecipeBandLine> volumeBandLines(const QList<BaseVolumeThresholdRule> &steps, const QString &languageCode);

    friend bool operator==(const RecipeValueView &, const RecipeValueView &) = default;
};

} // namespace features::parameters
