#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// One label/value line of a detail section card. A value.
struct OfferDetailInfoRow {
    // Already translated.
    QString label;
    // As shown.
    QString value;
    // The line's key figure (a total): larger and bold.
    bool emphasized = false;
    // The value can be selected and copied.
    bool selectable = false;
    // The stored phone number a tap on the value dials.
    std::optional<QString> dialNumber;

    // A contact's phone: formatted for reading and dialable, or "-" without a number.
    static OfferDetailInfoRow contactPhone(const QString &label, const QString &phone);

    bool operator==(const OfferDetailInfoRow &) const = default;
};

} // namespace features::offers
