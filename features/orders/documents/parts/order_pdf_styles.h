#pragma once

#include "features/features_namespace.h"

#include <QColor>

namespace features::orders {

// The order documents' fixed colours: a printed page keeps them whatever the screen's theme.
struct OrderPdfColors {
    static QColor ink();
    static QColor muted();
    static QColor black();
    static QColor paper();
    static QColor cardFill();
    static QColor lightFill();
    static QColor rule();
    // The workshop sheet's header and steel table take the tank material's colour.
    static QColor stainless();
    static QColor galvanized();
};

} // namespace features::orders
