#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::orders {

// Asks for the assembly day, titled `title`, open on the plan day `initial`; none when cancelled
// or dismissed. The picker the application installed answers (the assembly plan's); without one, a
// plain calendar in a sheet whose pressed day closes it, days from 2000 to 2100 only.
QCoro::Task<std::optional<QDate>> showOrderAssemblyDatePicker(QWidget *context, QString title, QDate initial);

using OrderAssemblyDatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QString title, QDate initial)>;
// Null puts the plain calendar back.
void setOrderAssemblyDatePicker(OrderAssemblyDatePicker picker);

inline const QDate kOrderAssemblyDatePickerFirst{2000, 1, 1};
inline const QDate kOrderAssemblyDatePickerLast{2100, 12, 31};

} // namespace features::orders
