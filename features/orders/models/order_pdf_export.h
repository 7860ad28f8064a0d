#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::orders {

// A written order document and how its viewer is titled.
struct OrderPdfExport {
    QString fileName;
    QString viewerTitle;
    // The work-order number of an accounting document; none for the workshop's.
    std::optional<QString> workOrderLabel;
    QString filePath;

    friend bool operator==(const OrderPdfExport &, const OrderPdfExport &) = default;
};

} // namespace features::orders
