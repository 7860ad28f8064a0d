#pragma once

#include "common/common_namespace.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace common {

using AppEnumLabel = std::function<QString(const QVariant &)>;
using AppEnumChoice = std::function<void(const QVariant &)>;

// Opens the list of `options` for a choice: as an adaptive sheet, or as a dialog (at most 320 px
// of list, scrolling beyond) when `context` already sits in a popup. A choice, also of the
// current value, calls `onChosen`; cancel or a dismissal calls nothing. The future completes
// when the picker has closed; with no options nothing opens.
QFuture<void> showAppEnumPicker(QWidget *context, const QString &title,
                                const QList<QVariant> &options, const QVariant &current,
                                AppEnumLabel labelOf, AppEnumChoice onChosen);

} // namespace common
