#pragma once

#include "common/common_namespace.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"

namespace common {

// Whether the nearest route around `context` is a popup (a sheet, a dialog); false outside any.
bool isAppPopupRoute(const QWidget *context);

// Opens the builder's content as a centred kit dialog when called from inside a popup (so
// sheets never stack inside sheets), otherwise as an adaptive sheet.
QFuture<QVariant> showAppPopupAwareSheet(QWidget *context, AppAdaptiveVyrelSheet::Builder builder);

} // namespace common
