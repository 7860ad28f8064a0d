#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace features::orders {

// A calendar in a sheet, titled `title`, open on `initial`; the day pressed closes it. None when
// dismissed. Days from 2000 to 2100 only.
QCoro::Task<std::optional<QDate>> showOrderAssemblyDatePicker(QWidget *context, QString title, QDate initial);

inline const QDate kOrderAssemblyDatePickerFirst{2000, 1, 1};
inline const QDate kOrderAssemblyDatePickerLast{2100, 12, 31};

} // namespace features::orders
