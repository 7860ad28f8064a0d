#pragma once

#include "features/features_namespace.h"

#include <QDate>
#include <QString>

namespace features::orders {

// The texts of an order's screens. For now the one date form the list card and the detail
// screen share.
class OrderDetailDisplay {
public:
    // "07/03/2025" in English, "03.07.2025" in every other language.
    static QString formatDate(const QDate &date, const QString &languageCode);
};

} // namespace features::orders
