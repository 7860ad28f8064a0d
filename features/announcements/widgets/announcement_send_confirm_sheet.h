#pragma once

#include "features/features_namespace.h"

#include <QFuture>

class QWidget;

namespace features::announcements {

// Asks before sending, with the estimated number of recipients; true only when confirmed.
QFuture<bool> showAnnouncementSendConfirmSheet(QWidget *context, int recipientCount);

} // namespace features::announcements
