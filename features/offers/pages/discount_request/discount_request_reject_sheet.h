#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace features::offers {

// Asks for the reason of a rejection: a dialog inside a popup, otherwise a sheet. Completes with
// the trimmed reason, or none when cancelled. It stores nothing; the caller rejects the request.
QCoro::Task<std::optional<QString>> showDiscountRequestRejectSheet(QWidget *context);

} // namespace features::offers
