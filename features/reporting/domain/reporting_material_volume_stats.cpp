/*
 * Moves one group of counts and volumes between the struct and the flat fields of a rollup
 * document, where a prefix keeps groups apart. Reading and writing each spell out the same six
 * suffixes, so a change on one side needs the same change on the other. Absent fields are read as
 * zero.
 */
#include "features/reporting/domain/reporting_material_volume_stats.h"

#include "features/reporting/domain/reporting_firestore_fields.h"

namespace features::reporting {

using Fields = ReportingFirestoreFields;

const ReportingMaterialVolumeStats &ReportingMaterialVolumeStats::empty()
{
    // One shared object built on first use, so callers may hold the reference.
    static const ReportingMaterialVolumeStats none;
    return none;
}

ReportingMaterialVolumeStats ReportingMaterialVolumeStats::fromFirestorePrefix(const cloud::MapValue &data, const QString &prefix)
{
    ReportingMaterialVolumeStats stats;
    // integer() alone gives 0 for both a stored 0 and a missing field, so number() is asked first.
    // With "offers" the older name is "offersCreated".
    const QString countKey = prefix + QStringLiteral("Count");
    // A stored 0 is a count; only a missing one falls back to the older field.
    stats.count = Fields::number(data, countKey) ? Fields::integer(data, countKey) : Fields::integer(data, prefix + QStringLiteral("Created"));
    stats.totalVolumeM3 = Fields::real(data, prefix + QStringLiteral("TotalVolumeM3"));
    stats.stainlessCount = Fields::integer(data, prefix + QStringLiteral("StainlessCount"));
    stats.stainlessVolumeM3 = Fields::real(data, prefix + QStringLiteral("StainlessVolumeM3"));
    stats.galvanizedCount = Fields::integer(data, prefix + QStringLiteral("GalvanizedCount"));
    stats.galvanizedVolumeM3 = Fields::real(data, prefix + QStringLiteral("GalvanizedVolumeM3"));
    return stats;
}

void ReportingMaterialVolumeStats::writeFirestorePrefix(cloud::MapValue &data, const QString &prefix) const
{
    // Only these six keys are assigned; other entries of the map stay. An older "Created" field is
    // not removed, but the count written here takes precedence on the next read.
    data[prefix + QStringLiteral("Count")] = cloud::Value(count);
    data[prefix + QStringLiteral("TotalVolumeM3")] = cloud::Value(totalVolumeM3);
    data[prefix + QStringLiteral("StainlessCount")] = cloud::Value(stainlessCount);
    data[prefix + QStringLiteral("StainlessVolumeM3")] = cloud::Value(stainlessVolumeM3);
    data[prefix + QStringLiteral("GalvanizedCount")] = cloud::Value(galvanizedCount);
    data[prefix + QStringLiteral("GalvanizedVolumeM3")] = cloud::Value(galvanizedVolumeM3);
}

bool ReportingMaterialVolumeStats::hasData() const
{
    // The two material volumes are not consulted: a stainless volume with every count and the
    // total at zero is no data.
    return count > 0 || totalVolumeM3 > 0 || stainlessCount > 0 || galvanizedCount > 0;
}

} // namespace features::reporting
