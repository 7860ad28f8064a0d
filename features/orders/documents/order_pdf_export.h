#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::orders {

// A written order document, ready for the viewer.
struct OrderPdfExport {
    QString fileName;
    QString viewerTitle;
    // The work-order number for the viewer's subtitle; none when the title already names it.
    std::optional<QString> workOrderLabel;
    // Full path of the written file, inside the private PDF folder.
    QString filePath;

    friend bool operator==(const OrderPdfExport &, const OrderPdfExport &) = default;
};

} // namespace features::orders
