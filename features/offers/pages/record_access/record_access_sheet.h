#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/record_access/record_access_sheet_config.h"

#include <QFuture>

class QWidget;

namespace features::offers {

// Opens the access sheet of a record over `context` (a side sheet or a bottom sheet by the
// window's shape); completes when the sheet closes. Saving calls the config's `onSaved` first.
QFuture<void> showRecordAccessSheet(RecordAccessSheetConfig config, QWidget *context);

} // namespace features::offers
