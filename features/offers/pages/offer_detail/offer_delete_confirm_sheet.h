#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace features::offers {

// Asks twice before an offer is deleted; the second question only while `stillOpen` holds (the
// page may have closed behind the first one). True only when both were confirmed; dismissing
// either counts as no.
QCoro::Task<bool> showOfferDeleteConfirmSheet(QWidget *context, std::function<bool()> stillOpen = {});

} // namespace features::offers
