/*
 * Converts between a Firestore document and two maps of versions keyed by platform, and answers
 * which version applies to a platform. Reading prefers the per-platform fields and falls back to
 * the single-version ones; readVersionMap accepts either shape for both, so the other methods deal
 * only with maps. Writing fills both kinds of field, with highestVersion choosing the single
 * value. Backfilling and copying leave the object as it is and return a new one.
 */
#include "core/models/app_config.h"

#include "core/utils/app_version_compare.h"
#include "core/utils/format_exception.h"

namespace core {

namespace {

const QString kMinRequiredVersion = QStringLiteral("minRequiredVersion");
const QString kMinRequiredVersionByPlatform = QStringLiteral("minRequiredVersionByPlatform");
const QString kRecommendedVersion = QStringLiteral("recommendedVersion");
const QString kRecommendedVersionByPlatform = QStringLiteral("recommendedVersionByPlatform");

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

const QStringList &AppConfig::platformKeys()
{
    static const QStringList keys{QStringLiteral("ios"),     QStringLiteral("android"), QStringLiteral("web"),
                                  QStringLiteral("windows"), QStringLiteral("mac"),     QStringLiteral("linux")};
    return keys;
}

AppConfig::AppConfig(VersionMap minRequiredVersionByPlatform, VersionMap recommendedVersionByPlatform)
    : minRequiredVersionByPlatform_(std::move(minRequiredVersionByPlatform))
    , recommendedVersionByPlatform_(std::move(recommendedVersionByPlatform))
{
}

AppConfig AppConfig::fromFirestore(const cloud::MapValue &data)
{
    // Read as optional, so that an absent, blank or wrongly typed field falls through to the
    // single field. That second read is the required one and throws when it finds nothing usable.
    VersionMap minimum = readVersionMap(data, kMinRequiredVersionByPlatform, false);
    if (minimum.isEmpty())
        minimum = readVersionMap(data, kMinRequiredVersion, true);
    if (minimum.isEmpty())
        throw FormatException(QStringLiteral("Empty minRequiredVersion field."));
    // Both reads are optional: a configuration without any recommended version is valid and keeps
    // an empty map.
    VersionMap recommended = readVersionMap(data, kRecommendedVersionByPlatform, false);
    if (recommended.isEmpty())
        recommended = readVersionMap(data, kRecommendedVersion, false);
    return AppConfig(std::move(minimum), std::move(recommended));
}

cloud::MapValue AppConfig::toFirestore() const
{
    auto toValue = [](const VersionMap &map) {
        cloud::MapValue values;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            values.insert_or_assign(it.key(), cloud::Value(it.value()));
        return values;
    };
    cloud::MapValue data;
    // One value has to stand for every platform here, so the highest is written: ios 1.2.0 and
    // android 1.3.0 give 1.3.0. Reading the document back takes the map first, so ios keeps 1.2.0.
    if (!minRequiredVersionByPlatform_.isEmpty())
        data.insert_or_assign(kMinRequiredVersion, cloud::Value(highestVersion(minRequiredVersionByPlatform_)));
    // Written even when empty, unlike the recommended fields, which are left out altogether.
    data.insert_or_assign(kMinRequiredVersionByPlatform, cloud::Value(toValue(minRequiredVersionByPlatform_)));
    if (!recommendedVersionByPlatform_.isEmpty()) {
        data.insert_or_assign(kRecommendedVersion, cloud::Value(highestVersion(recommendedVersionByPlatform_)));
        data.insert_or_assign(kRecommendedVersionByPlatform, cloud::Value(toValue(recommendedVersionByPlatform_)));
    }
    return data;
}

AppConfig AppConfig::seed(const QString &minVersion, const QString &recommendedVersion)
{
    const QString minimum = minVersion.trimmed();
    const QString recommended = recommendedVersion.trimmed();
    VersionMap minimumMap;
    VersionMap recommendedMap;
    for (const QString &platform : platformKeys()) {
        // A blank version adds no entries, so its map stays empty and the isEmpty checks treat it
        // as not set.
        if (!minimum.isEmpty())
            minimumMap.insert(platform, minimum);
        if (!recommended.isEmpty())
            recommendedMap.insert(platform, recommended);
    }
    return AppConfig(std::move(minimumMap), std::move(recommendedMap));
}

std::optional<QString> AppConfig::minRequiredVersionFor(const QString &platform) const
{
    return versionFor(minRequiredVersionByPlatform_, platform);
}

std::optional<QString> AppConfig::recommendedVersionFor(const QString &platform) const
{
    return versionFor(recommendedVersionByPlatform_, platform);
}

bool AppConfig::needsRecommendedBackfill() const
{
    // With no minimum there is nothing to copy from, so a backfill would change nothing.
    if (minRequiredVersionByPlatform_.isEmpty())
        return false;
    if (recommendedVersionByPlatform_.isEmpty())
        return true;
    for (auto it = minRequiredVersionByPlatform_.cbegin(); it != minRequiredVersionByPlatform_.cend(); ++it) {
        // value() gives an empty string for an absent platform, so missing and blank entries count
        // alike. With minimums for ios and web but a recommended version for ios only, web makes
        // this true.
        if (isBlank(recommendedVersionByPlatform_.value(it.key())))
            return true;
    }
    return false;
}

AppConfig AppConfig::backfillRecommendedFromMin() const
{
    VersionMap recommended = recommendedVersionByPlatform_;
    for (auto it = minRequiredVersionByPlatform_.cbegin(); it != minRequiredVersionByPlatform_.cend(); ++it) {
        // Existing recommended versions are kept. Minimums of 2.0 for ios and web with a
        // recommended 2.1 for ios become 2.1 for ios and 2.0 for web.
        if (isBlank(recommended.value(it.key())))
            recommended.insert(it.key(), it.value());
    }
    return copyWith(std::move(recommended));
}

AppConfig AppConfig::copyWith(VersionMap recommendedVersionByPlatform) const
{
    return AppConfig(minRequiredVersionByPlatform_, std::move(recommendedVersionByPlatform));
}

// With `required` set the result is never empty: an absent, blank or wrongly typed field throws
// FormatException. Without it the same cases give an empty map, which fromFirestore takes as the
// sign to try the older field.
AppConfig::VersionMap AppConfig::readVersionMap(const cloud::MapValue &data, const QString &field, bool required)
{
    const auto found = data.find(field);
    if (found == data.end()) {
        if (required)
            throw FormatException(QStringLiteral("Missing %1 field.").arg(field));
        return {};
    }
    const cloud::Value &value = found->second;
    VersionMap map;
    if (value.isString()) {
        const QString version = value.toString().trimmed();
        if (version.isEmpty()) {
            if (required)
                throw FormatException(QStringLiteral("Empty %1 field.").arg(field));
            return {};
        }
        for (const QString &platform : platformKeys())
            map.insert(platform, version);
        return map;
    }
    if (value.isMap()) {
        const cloud::MapValue &entries = value.toMap();
        // Goes through the known platforms rather than the entries, so unknown keys are dropped
        // and one bad entry does not spoil the rest: ios " 1.4 ", web as the number 3 and an
        // unknown "tv" leave only ios with "1.4".
        for (const QString &platform : platformKeys()) {
            const auto entry = entries.find(platform);
            if (entry != entries.end() && entry->second.isString() && !isBlank(entry->second.toString()))
                map.insert(platform, entry->second.toString().trimmed());
        }
        if (map.isEmpty() && required)
            throw FormatException(QStringLiteral("Empty %1 field.").arg(field));
        return map;
    }
    if (required)
        throw FormatException(QStringLiteral("Invalid %1 field.").arg(field));
    return {};
}

std::optional<QString> AppConfig::versionFor(const VersionMap &map, const QString &platform)
{
    const QString key = platform.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // The match is case-sensitive: " ios " is found after trimming, "iOS" is not.
    const auto found = map.constFind(key);
    // The public constructor stores its maps unchecked, so blank or padded versions are possible
    // here even though readVersionMap filters them out.
    if (found == map.cend() || isBlank(*found))
        return std::nullopt;
    return found->trimmed();
}

QString AppConfig::highestVersion(const VersionMap &map)
{
    // Platforms in their fixed order; only a strictly later version replaces the choice, so the
    // earliest platform wins a tie.
    std::optional<QString> highest;
    for (const QString &platform : platformKeys()) {
        const auto found = map.constFind(platform);
        if (found == map.cend())
            continue;
        if (!highest || AppVersionCompare::isNewer(*found, *highest))
            highest = *found;
    }
    // Empty when the map holds none of the known platforms.
    return highest.value_or(QString());
}

} // namespace core
