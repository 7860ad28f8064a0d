#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace common {
class AppEnumPickerOptionItem;
}

namespace features::assembly_plan {

// What the reservation form answers. Texts come trimmed, and none when nothing is left of them.
struct AssemblyPlanReservationFormResult {
    // None for an assignment.
    std::optional<AssemblyReservationType> reservationType;
    bool isAssignment = false;
    // Set only for an assignment.
    std::optional<QString> selectedOrderId;
    std::optional<QString> customerName;
    std::optional<QString> note;
    std::optional<QString> tankInfoText;

    friend bool operator==(const AssemblyPlanReservationFormResult &, const AssemblyPlanReservationFormResult &) = default;
};

// Adds a reservation to a day, gives an unscheduled order the day, or edits a reservation (which
// may switch between holding a place and closing the day, but never becomes an assignment). It
// stores nothing: its answer goes to the caller.
class AssemblyPlanReservationFormSheet : public QWidget {
    Q_OBJECT

public:
    using OnDone = std::function<void(const AssemblyPlanReservationFormResult &)>;

    AssemblyPlanReservationFormSheet(QList<orders::Order> orders, std::optional<AssemblyReservation> initialReservation,
                                     OnDone onDone, QWidget *parent = nullptr);

    AssemblyPlanFormEntryType entryType() const { return entryType_; }
    QList<AssemblyPlanFormEntryType> entryTypes() const;
    void setEntryType(AssemblyPlanFormEntryType type);

    static QString entryTypeLabelKey(AssemblyPlanFormEntryType type);
    // Trimmed, and none when empty.
    static std::optional<QString> nullableText(const QString &text);

private:
    bool isCreate() const { return !initial_.has_value(); }
    bool isAssignmentCreate() const { return isCreate() && entryType_ == AssemblyPlanFormEntryType::assemblyDateAssignment; }
    void rebuild();
    QWidget *buildFields();
    QList<QWidget *> buildActions();
    void assignOrder(const orders::Order &order);
    void submit();

    QList<orders::Order> orders_;
    std::optional<AssemblyReservation> initial_;
    OnDone onDone_;
    QString customerName_;
    QString note_;
    QString tankInfo_;
    AssemblyPlanFormEntryType entryType_;
    QList<AppEnumPickerOptionItem *> typeOptions_;
    QVBoxLayout *variable_ = nullptr;
    QWidget *current_ = nullptr;
};

// Opens the form; none when it is cancelled or dismissed.
QCoro::Task<std::optional<AssemblyPlanReservationFormResult>> showAssemblyPlanReservationForm(
    QWidget *context, QList<orders::Order> orders, std::optional<AssemblyReservation> initialReservation = std::nullopt);

} // namespace features::assembly_plan
