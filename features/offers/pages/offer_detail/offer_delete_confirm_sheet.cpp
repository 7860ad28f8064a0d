/*
 * Puts two confirmation sheets one after the other and gives true only when both were accepted.
 * The coroutine is suspended while each sheet is up, so the widget and the caller's condition are
 * looked at again between the two.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_delete_confirm_sheet.h"

#include "common/widgets/sheets/app_action_confirm_sheet.h"

#include <QCoroFuture>
#include <QPointer>
#include <QWidget>

namespace features::offers {

namespace {

const AppIconData kDeleteIcon = AppIconData::duziva(0xE872);

} // namespace

QCoro::Task<bool> showOfferDeleteConfirmSheet(QWidget *context, std::function<bool()> stillOpen)
{
    const QPointer<QWidget> guard(context);
    QFuture<bool> first = showAppActionConfirmSheet(context, kDeleteIcon, QStringLiteral("offer_delete_action"),
                                                    QStringLiteral("offer_delete_title"),
                                                    QStringLiteral("offer_delete_confirm"));
    const bool confirmed = co_await first;
    // The context may have been destroyed during the wait, so the guard is tested before its
    // pointer serves the second sheet. An empty stillOpen sets no condition.
    if (!confirmed || !guard || (stillOpen && !stillOpen()))
        co_return false;
    QFuture<bool> second = showAppActionConfirmSheet(guard.data(), kDeleteIcon,
                                                     QStringLiteral("offer_delete_second_action"),
                                                     QStringLiteral("offer_delete_second_title"),
                                                     QStringLiteral("offer_delete_second_confirm"));
    const bool confirmedAgain = co_await second;
    co_return confirmedAgain;
}

} // namespace features::offers
