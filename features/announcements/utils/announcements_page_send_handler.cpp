/*
 * Runs one press of the Send button from checks to result message. It stops quietly without a
 * user, during a send or when the form is not ready, then asks for confirmation and awaits the
 * controller's send. The page's sending flag is raised only after confirmation and lowered after
 * each of the three outcomes: a record, a timeout or another error.
 */
#include "features/features_namespace.h"
#include "features/announcements/utils/announcements_page_send_handler.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/while_alive.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/widgets/announcement_send_confirm_sheet.h"
#include "features/announcements/widgets/announcement_send_result_snack_bar.h"
#include "features/auth/controllers/auth_controller.h"

#include <QCoroFuture>
#include <QDebug>

namespace features::announcements {

namespace {

// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null, as
// rethrowing a null one is undefined.
bool isTimeout(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// The shared pointer is taken by value so the controller outlives the suspensions. isSending is
// the flag's value at the press and does not change during the run.
QCoro::Task<void> AnnouncementsPageSendHandler::onSendPressed(std::shared_ptr<AnnouncementComposeController> compose,
                                                              QWidget *page, bool isSending, std::function<void()> onSent,
                                                              std::function<void(bool)> setSending)
{
    // Copied, so the confirmation and the send use the same user even if the session changes in
    // between.
    const std::optional<auth::AppUser> sender = auth::AuthController::instance().currentUser();
    if (!sender || isSending)
        co_return;
    if (!compose->canSend())
        co_return;
    const int estimate = compose->estimatedRecipientCount(sender->id());
    if (estimate <= 0) {
        AppSnackBar::show(page, LabelTranslation::translate(QStringLiteral("announcement_send_no_recipients")),
                          AppSnackBarType::alert);
        co_return;
    }
    QFuture<bool> confirmation = showAnnouncementSendConfirmSheet(page, estimate);
    const bool confirmed = co_await whileAlive(page, std::move(confirmation));
    if (!confirmed)
        co_return;

    setSending(true);
    // The exception arrives as a value beside the result, so a failed send still runs on to the
    // message and to setSending(false).
    const Caught<CompanyAnnouncement> sent = co_await whileAlive(page, caught(compose->send(*sender)));
    // A value means a final record came back, even one whose status is failed; the form is then
    // cleared and the result message shows the status.
    if (sent.value) {
        compose->resetForm();
        onSent();
        showAnnouncementSendResultSnackBar(page, sent.value->deliveredDeviceCount(), sent.value->failureReason(),
                                           sent.value->status() == AnnouncementSendStatus::failed,
                                           sent.value->status() == AnnouncementSendStatus::partial,
                                           sent.value->skippedNoTokenCount());
    } else if (isTimeout(sent.error)) {
        AppSnackBar::show(page, LabelTranslation::translate(QStringLiteral("announcement_send_timeout")),
                          AppSnackBarType::alert);
    } else {
        AppSnackBar::show(page, LabelTranslation::translate(QStringLiteral("announcement_send_failed")),
                          AppSnackBarType::alert);
    }
    setSending(false);
}

} // namespace features::announcements
