#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace features::calculator {

// A tank geometry saved for the whole firm with a short description. Stored one document per
// geometry, named by its geometry id, so a firm holds at most one template per tank size.
class ConfiguratorTemplate {
public:
    static constexpr int kMaxDescriptionLength = 80;
    static constexpr int kMaxTemplates = 50;
    static constexpr int kMaxSideFull = 20;
    static constexpr int kMaxHeightFull = 4;
    static constexpr int kMaxHeightFullWithHalf = 3;
    static constexpr int kSchemaVersion = 1;

    QString id;
    QString description;
    int aFull = 0;
    bool aHalf = false;
    int bFull = 0;
    bool bHalf = false;
    int hFull = 0;
    bool hHalf = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    QString createdBy;
    QString updatedBy;

    // "a4_1_b3_0_h2_0": the whole counts in plain decimal, each half flag as 1 or 0.
    static QString geometryId(int aFull, bool aHalf, int bFull, bool bHalf, int hFull, bool hHalf);
    QString geometryIdValue() const { return geometryId(aFull, aHalf, bFull, bHalf, hFull, hHalf); }

    // The configurator's own limits: a and b 0 to 20 whole modules, h 0 to 4 (0 to 3 with a
    // half), and every axis at least half a module.
    static bool isWithinLimits(int aFull, bool aHalf, int bFull, bool bHalf, int hFull, bool hHalf);
    bool isWithinLimits() const { return isWithinLimits(aFull, aHalf, bFull, bHalf, hFull, hHalf); }

    // Keeps the id, both times and both user ids.
    ConfiguratorTemplate copyWith(const QString &description, int aFull, bool aHalf, int bFull, bool bHalf, int hFull,
                                  bool hHalf) const;

    // The document written on creation; the times are the server's.
    cloud::MapValue toCreateFirestore(const QString &userId) const;
    // Throws InvalidArgumentError when a field holds a value of another type.
    static ConfiguratorTemplate fromFirestore(const cloud::MapValue &data, const QString &id);

    friend bool operator==(const ConfiguratorTemplate &, const ConfiguratorTemplate &) = default;
};

} // namespace features::calculator
