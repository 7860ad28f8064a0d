#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_send_result_snack_bar.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_count_translation.h"
#include "core/localization/label_translation.h"
#include "features/announcements/domain/company_announcement.h"

namespace features::announcements {

AnnouncementSendResultMessage announcementSendResultMessage(int deliveredDeviceCount,
                                                            const std::optional<QString> &failureReason, bool isFailed,
                                                            bool isPartial, int skippedNoTokenCount)
{
    if (isFailed) {
        const bool cooldown = failureReason == QLatin1String(CompanyAnnouncement::kSendIntervalNotElapsed);
        return {LabelTranslation::translate(cooldown ? QStringLiteral("announcement_send_interval_not_elapsed")
                                                     : QStringLiteral("announcement_send_failed")),
                AppSnackBarType::alert};
    }
    AnnouncementSendResultMessage message;
    if (isPartial) {
        message = {LabelTranslation::translate(QStringLiteral("announcement_send_partial")), AppSnackBarType::alert};
    } else {
        message = {LabelCountTranslation::translate(QStringLiteral("announcement_send_success"), deliveredDeviceCount),
                   AppSnackBarType::info};
    }
    if (skippedNoTokenCount > 0)
        message.text += QLatin1Char(' ')
                        + LabelCountTranslation::translate(QStringLiteral("announcement_snackbar_no_token_summary"),
                                                         skippedNoTokenCount);
    return message;
}

void showAnnouncementSendResultSnackBar(QWidget *context, int deliveredDeviceCount,
                                        const std::optional<QString> &failureReason, bool isFailed, bool isPartial,
                                        int skippedNoTokenCount)
{
    const AnnouncementSendResultMessage message =
        announcementSendResultMessage(deliveredDeviceCount, failureReason, isFailed, isPartial, skippedNoTokenCount);
    AppSnackBar::show(context, message.text, message.type);
}

} // namespace features::announcements
