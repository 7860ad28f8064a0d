#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::reporting {

// Offers or orders of one period, counted and measured, split by material. Volumes are cubic
// metres.
struct ReportingMaterialVolumeStats {
    qint64 count = 0;
    double totalVolumeM3 = 0.0;
    qint64 stainlessCount = 0;
    double stainlessVolumeM3 = 0.0;
    qint64 galvanizedCount = 0;
    double galvanizedVolumeM3 = 0.0;

    static const ReportingMaterialVolumeStats &empty();

    // The six fields "<prefix>Count", "<prefix>TotalVolumeM3", ... of a rollup document, where
    // `prefix` is "offers" or "orders". Documents written before the count had its own field
    // carry it as "<prefix>Created"; that is read only when the count field is absent or null.
    // Throws core::FormatException on a field that is not a number.
    static ReportingMaterialVolumeStats fromFirestorePrefix(const cloud::MapValue &data, const QString &prefix);
    // The same six fields, for the back end that writes rollups.
    void writeFirestorePrefix(cloud::MapValue &data, const QString &prefix) const;

    // Any count or the total volume above zero.
    bool hasData() const;

    friend bool operator==(const ReportingMaterialVolumeStats &, const ReportingMaterialVolumeStats &) = default;
};

} // namespace features::reporting
