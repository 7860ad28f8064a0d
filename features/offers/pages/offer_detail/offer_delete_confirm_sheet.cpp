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
    const bool first = co_await showAppActionConfirmSheet(context, kDeleteIcon, QStringLiteral("offer_delete_action"),
                                                          QStringLiteral("offer_delete_title"),
                                                          QStringLiteral("offer_delete_confirm"));
    if (!first || !guard || (stillOpen && !stillOpen()))
        co_return false;
    const bool second = co_await showAppActionConfirmSheet(
        guard.data(), kDeleteIcon, QStringLiteral("offer_delete_second_action"),
        QStringLiteral("offer_delete_second_title"), QStringLiteral("offer_delete_second_confirm"));
    co_return second;
}

} // namespace features::offers
