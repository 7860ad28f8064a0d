#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>
#include <QStringList>

namespace features::orders {

// The orders list's search: the folded query (case and every form of the letter i) found in the
// customer, city, contact, phone, offer number, material, notes or the work-order number and its
// label; a query with digits also finds a text whose digits contain them, so "532 555" finds
// "+905325551234".
class OrderSearchFilter {
public:
    // An order's candidate texts, folded, with the digits of each: made once per order, so a
    // typed character of the list's search only compares.
    struct Prepared {
        QStringList folded;
        QStringList digits;
    };
    // The query folded once for every order.
    struct Query {
        QString folded;
        QString digits;
    };

    static bool matches(const Order &order, const QString &query);
    static Prepared prepare(const Order &order);
    // The texts the search looks in, unfolded, the work-order label in each of `languages`.
    static QStringList candidateTexts(const Order &order, const QStringList &languages);
    static Query prepareQuery(const QString &query);
    static bool matches(const Prepared &order, const Query &query);
};

} // namespace features::orders
