#pragma once

#include "cloud/documents/value.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// A tenant's app configuration: the minimum version its users must run and a recommended
// version, per platform. Stored in companies/{companyId}/app_config/global; the older single
// "minRequiredVersion" and "recommendedVersion" fields stand for every platform.
class AppConfig {
public:
    using VersionMap = QMap<QString, QString>;

    static const QStringList &platformKeys(); // ios, android, web, windows, mac, linux

    AppConfig() = default;
    AppConfig(VersionMap minRequiredVersionByPlatform, VersionMap recommendedVersionByPlatform);

    // FormatException when no minimum version can be read.
    static AppConfig fromFirestore(const cloud::MapValue &data);
    // The fields of the document without "updatedAt".
    cloud::MapValue toFirestore() const;
    // The same minimum (and, when not empty, the same recommended version) on every platform.
    static AppConfig seed(const QString &minVersion, const QString &recommendedVersion);

    const VersionMap &minRequiredVersionByPlatform() const { return minRequiredVersionByPlatform_; }
    const VersionMap &recommendedVersionByPlatform() const { return recommendedVersionByPlatform_; }

    std::optional<QString> minRequiredVersionFor(const QString &platform) const;
    std::optional<QString> recommendedVersionFor(const QString &platform) const;

    // Some platform with a minimum has no recommended version yet.
    bool needsRecommendedBackfill() const;
    // Every missing recommended version set to its platform's minimum.
    AppConfig backfillRecommendedFromMin() const;
    AppConfig copyWith(VersionMap recommendedVersionByPlatform) const;

    friend bool operator==(const AppConfig &, const AppConfig &) = default;

private:
    static VersionMap readVersionMap(const cloud::MapValue &data, const QString &field, bool required);
    static std::optional<QString> versionFor(const VersionMap &map, const QString &platform);
    static QString highestVersion(const VersionMap &map);

    VersionMap minRequiredVersionByPlatform_;
    VersionMap recommendedVersionByPlatform_;
};

} // namespace core
