#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace features::parameters {

// The two flows every list item's editor sheet runs (payment types, production stages).
class ParametersListItemSheetFlow {
public:
    // After one frame, so the sheet's busy state shows, runs `write` while the sheet still lives,
    // then `settle` (the sheet leaves its busy state); a failure is presented, a stored change
    // closes the sheet.
    static QCoro::Task<void> submit(QWidget *sheet, std::function<QCoro::Task<bool>()> write, std::function<void()> settle);
    // Asks for confirmation with the given texts, then closes the sheet and runs `onDelete`.
    static QCoro::Task<void> confirmDelete(QWidget *sheet, std::function<QCoro::Task<void>()> onDelete, QString actionKey,
                                           QString titleKey, QString confirmKey);
};

} // namespace features::parameters
