#pragma once

#include "core/models/material_thickness_profile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace core {

// The sheet-thickness recipe of a tenant: one profile for stainless ("chrome") tanks and one for
// galvanised tanks.
class ThicknessRules {
public:
    ThicknessRules() = default;
    ThicknessRules(MaterialThicknessProfile chrome, MaterialThicknessProfile galvanized);

    const MaterialThicknessProfile &chrome() const { return chrome_; }
    const MaterialThicknessProfile &galvanized() const { return galvanized_; }

    static const MaterialThicknessProfile &defaultChromeProfile();
    static const MaterialThicknessProfile &defaultGalvanizedProfile();
    static ThicknessRules defaults();

    ThicknessRules clone() const { return *this; }
    ThicknessRules copyWith(std::optional<MaterialThicknessProfile> chrome = std::nullopt,
                            std::optional<MaterialThicknessProfile> galvanized = std::nullopt) const;

    // {"chrome": profile, "galvanized": profile}
    QJsonObject toJson() const;
    QString toJsonString() const;
    // Never fails: a value that is not a map gives the defaults; each material is read with its
    // default profile as the fallback.
    static ThicknessRules fromJson(const QJsonValue &value);
    // No text, the empty text or text that is not such JSON gives the defaults.
    static ThicknessRules fromJsonString(const std::optional<QString> &text);

    friend bool operator==(const ThicknessRules &, const ThicknessRules &) = default;

private:
    MaterialThicknessProfile chrome_;
    MaterialThicknessProfile galvanized_;
};

} // namespace core
