#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// One label/value line of an order detail section.
struct OrderDetailInfoRow {
    // Already translated.
    QString label;
    // As shown.
    QString value;
    // The stored phone number a tap on the value dials.
    std::optional<QString> dialNumber;
    // The line's key figure: larger and bold.
    bool emphasized = false;
    // The value can be selected and copied.
    bool selectable = true;

    // A contact's phone: formatted for reading and dialable, or "-" without a number.
    static OrderDetailInfoRow contactPhone(const QString &label, const QString &phone);

    bool operator==(const OrderDetailInfoRow &) const = default;
};

// The rows of every section of the order detail screen.
struct OrderDetailDisplayData {
    QList<OrderDetailInfoRow> customerRows;
    QList<OrderDetailInfoRow> tankRows;
    QList<OrderDetailInfoRow> summaryRows;
    QList<OrderDetailInfoRow> approvalRows;
    QList<OrderDetailInfoRow> holdRows;
    QList<OrderDetailInfoRow> cancellationRows;
    QList<OrderDetailInfoRow> assemblyRows;

    bool operator==(const OrderDetailDisplayData &) const = default;
};

// The texts of an order's screens.
class OrderDetailDisplay {
public:
    // "07/03/2025" in English, "03.07.2025" in every other language.
    static QString formatDate(const QDate &date, const QString &languageCode);
    // "14:07", 24-hour.
    static QString formatTime(const QTime &time);
    // The date and the time with one blank between, the fields taken as they are.
    static QString formatDateTime(const QDateTime &dateTime, const QString &languageCode);

    // Every section's rows, in the language given. A name is shown only when given: the screen
    // passes the created-by name once the users are known, and the other names ("-" while
    // unknown) whenever the order names that person. Built with the screens, which format the
    // contact's telephone number.
    static OrderDetailDisplayData fromOrder(const Order &order, const QString &languageCode,
                                            const std::optional<QString> &approvedByName = std::nullopt,
                                            const std::optional<QString> &assemblyAssignedByName = std::nullopt,
                                            const std::optional<QString> &cancelledByName = std::nullopt,
                                            const std::optional<QString> &createdByName = std::nullopt,
                                            const std::optional<QString> &heldByName = std::nullopt);
};

} // namespace features::orders
