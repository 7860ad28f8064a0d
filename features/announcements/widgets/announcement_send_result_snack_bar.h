#pragma once

#include "common/widgets/app_snack_bar_type.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

class QWidget;

namespace features::announcements {

// What the sender is told about the back end's verdict on an announcement.
struct AnnouncementSendResultMessage {
    QString text;
    AppSnackBarType type;
};

AnnouncementSendResultMessage announcementSendResultMessage(int deliveredDeviceCount,
                                                            const std::optional<QString> &failureReason, bool isFailed,
                                                            bool isPartial, int skippedNoTokenCount);

void showAnnouncementSendResultSnackBar(QWidget *context, int deliveredDeviceCount,
                                        const std::optional<QString> &failureReason, bool isFailed, bool isPartial,
                                        int skippedNoTokenCount);

} // namespace features::announcements
