#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace features::assembly_plan {

enum class AssemblyReservationType { dayBlock, placeholder };

class AssemblyReservationTypeStorage {
public:
    static QString storageValue(AssemblyReservationType type);
    // "dayBlock" is a day block; everything else, nothing included, holds a place.
    static AssemblyReservationType fromStorageValue(const QString &value);
    // "capacity" and "crew" were types once; readers leave such reservations out.
    static bool isRetiredStorageValue(const QString &value);
    // The stored map's "type", when it names a retired type.
    static bool hasRetiredType(const QJsonObject &json);
};

// The entries of the reservation form; editing a reservation cannot turn it into an assignment.
enum class AssemblyPlanFormEntryType { assemblyDateAssignment, placeholder, dayBlock };

class AssemblyPlanFormEntryTypes {
public:
    static const QList<AssemblyPlanFormEntryType> &values();
    static const QList<AssemblyPlanFormEntryType> &editValues();
};

// A day's entry of the assembly plan that is not an order: a place held for a customer whose order
// is not in yet, or a block that closes the whole day.
class AssemblyReservation {
public:
    struct Changes {
        std::optional<QString> reservationDate;
        std::optional<AssemblyReservationType> type;
        std::optional<QString> orderId;
        std::optional<QString> customerName;
        std::optional<QString> note;
        std::optional<QString> tankInfoText;
        std::optional<cloud::Timestamp> sortAt;
        std::optional<cloud::Timestamp> updatedAt;
        // A clear wins over a replacement of the same field.
        bool clearOrderId = false;
        bool clearCustomerName = false;
        bool clearNote = false;
        bool clearTankInfoText = false;
    };

    QString id;
    QString reservationDate;
    AssemblyReservationType type = AssemblyReservationType::placeholder;
    std::optional<QString> orderId;
    std::optional<QString> customerName;
    std::optional<QString> note;
    std::optional<QString> tankInfoText;
    std::optional<cloud::Timestamp> sortAt;
    QString createdByUserId;
    cloud::Timestamp createdAt;
    cloud::Timestamp updatedAt;

    // `id`, `createdByUserId` and `createdAt` always stay.
    AssemblyReservation copyWith(const Changes &changes) const;

    // Free texts are written trimmed and left out when nothing is left of them.
    QJsonObject toJson() const;
    // Throws core::FormatException for a missing or non-text required field or a date that does
    // not parse.
    static AssemblyReservation fromJson(const QJsonObject &json);

    friend bool operator==(const AssemblyReservation &, const AssemblyReservation &) = default;
};

} // namespace features::assembly_plan
