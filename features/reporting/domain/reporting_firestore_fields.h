#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::reporting {

// Reading the numbers of a rollup document: a field that is absent or null is none, a number is
// itself, anything else is a type error (core::FormatException naming the field).
class ReportingFirestoreFields {
public:
    static std::optional<double> number(const cloud::MapValue &data, const QString &key);
    // The integer part, toward zero; none as 0.
    static qint64 integer(const cloud::MapValue &data, const QString &key);
    static double real(const cloud::MapValue &data, const QString &key);
};

} // namespace features::reporting
