/*
 * Shows one order's financial record as a column of cards with a currency toolbar and, when the
 * policy allows it, a PDF shortcut. The controller holds the state; its changed signal, like a
 * change of locale, dark mode or signed-in user, runs rebuild, which makes the column anew from
 * that state. open checks the viewer before pushing the route, and the page checks again in its
 * constructor and in rebuild. An export goes through the base page's generatePdf, with the
 * controller's exportPdf and completePdfExport as its two ends.
 */
#include "features/orders/documents/pages/order_accounting_detail_page.h"
#include "features/features_namespace.h"

#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/orders/documents/pages/order_accounting_detail_controller.h"
#include "features/orders/documents/accounting_detail_display.h"
#include "features/orders/documents/accounting_offer_exchange_rates.h"
#include "features/orders/domain/rules/financial_record_visibility_policy.h"
#include "features/orders/documents/order_accounting_pdf_policy.h"
#include "features/orders/detail/widgets/order_detail_page_skeleton.h"
#include "features/orders/detail/widgets/order_detail_view_pdf_shortcut.h"
#include "features/orders/documents/widgets/order_document_panels.h"
#include "features/orders/documents/widgets/order_document_views.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDebug>
#include <QCoroFuture>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kAccountingBlockGap = 16;
constexpr int kAccountingToolbarGap = 12;

// Asked anew at each check instead of being kept, so a rebuild after a change of user judges the
// new user.
std::optional<auth::AppUser> viewer()
{
    return auth::AuthController::instance().currentUser();
}

} // namespace

OrderAccountingDetailPage::OrderAccountingDetailPage(Order order, FinancialRecord record, QWidget *parent)
    : OrderDocumentPage(QStringLiteral("orderAccountingDetailPage"), parent)
    , controller_(std::make_shared<OrderAccountingDetailController>(std::move(record), std::move(order)))
{
    // The order detail offers the way here only to such users; any other way in is checked here.
    refused_ = !FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(controller_->order(), viewer());
    VyrelThemeScope::followLanguage(titleLabel(), [this] { updateTitle(); });
    AppSettings &settings = AppSettings::instance();
    connect(&settings, &AppSettings::localeChanged, this, &OrderAccountingDetailPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OrderAccountingDetailPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &OrderAccountingDetailPage::rebuild);
    // Connected before the load starts, so that a change signalled during the load is drawn.
    connect(controller_.get(), &OrderAccountingDetailController::changed, this, &OrderAccountingDetailPage::rebuild);
    // refused_ must be set by now, because rebuild reads it to choose between the refusal and the
    // loading outline.
    rebuild();
    // Returning here means a refused page never starts the load.
    if (refused_) {
        qDebug() << "Order accounting refused: financial record not visible to the current user";
        return;
    }
    DetachedTask::start(controller_->load());
}

OrderAccountingDetailPage::~OrderAccountingDetailPage()
{
    // The callbacks of a running export share the controller and can keep it alive after the page.
    // Its signals must not reach rebuild while the page is being destroyed.
    disconnect(controller_.get(), nullptr, this, nullptr);
}

ui::AppRoute *OrderAccountingDetailPage::route(Order order, FinancialRecord record)
{
    // The lambda keeps its own copies, so the page can be built after the caller's order and
    // record are gone.
    return new AppPageRoute([order, record]() -> QWidget * { return new OrderAccountingDetailPage(order, record); });
}

QCoro::Task<bool> OrderAccountingDetailPage::open(QWidget *context, Order order, FinancialRecord record)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return false;
    // Checked before the push, so a refused user stays on the current screen and gets a snack bar
    // instead of a page holding nothing but the refusal.
    if (!FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(order, viewer())) {
        qDebug() << "Order accounting refused: financial record not visible to the current user";
        AppSnackBar::show(context, LabelTranslation::translate(QStringLiteral("order_detail_not_available")),
                          AppSnackBarType::alert);
        co_return false;
    }
    QFuture<QVariant> closed = navigator->push(route(std::move(order), std::move(record)));
    // The future finishes when the route closes. Its value is not used: true tells the caller that
    // the screen was shown, not that anything was done on it.
    co_await closed;
    co_return true;
}

void OrderAccountingDetailPage::updateTitle()
{
    // An order without a work order number shows a dash: with 1042 the placeholder becomes "1042",
    // with none it becomes "-".
    const std::optional<qint64> number = controller_->order().workOrderNumber;
    titleLabel()->setText(LabelTranslation::translate(QStringLiteral("order_accounting_detail_title"))
                              .replace(QStringLiteral("{number}"),
                                       number ? QString::number(*number) : QStringLiteral("-")));
}

// Picks one of three states in this order: refusal, loading outline, full column. Each run creates
// new widgets and showContent retires the old ones, so no pointer to a block may be kept from one
// run to the next.
void OrderAccountingDetailPage::rebuild()
{
    updateTitle();
    const OrderAccountingDetailController &controller = *controller_;
    // Set ahead of the early returns, so that a hold from an earlier run is also lifted when this
    // run ends in the refusal or the outline.
    setHoldsBack(controller.isExportingPdf());
    // The policy call catches a user who changed after construction. refused_ is not cleared
    // later, so a page that began refused stays so even if a permitted user signs in; its load was
    // never started.
    if (refused_ || !FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder(controller.order(), viewer())) {
        auto *message = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("order_detail_not_available")),
                                       VyrelThemeScope::current().typography.step(4).withSize(14).withWeight(400));
        message->setObjectName(QStringLiteral("orderAccountingRefused"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        VyrelThemeScope::colorLabel(message, &VyrelColorScheme::mutedForeground);
        showContent(message, false);
        return;
    }
    const std::optional<FinancialRecord> &record = controller.financialRecord();
    // The record is dereferenced below, so a finished load alone is not enough to go on.
    if (controller.isLoading() || !record) {
        showContent(new OrderAccountingDetailPageSkeleton, false);
        return;
    }
    const QString language = AppSettings::instance().locale();
    // Null when the controller has no offer; the rates and the display are then built with the
    // record alone beside the order.
    const offers::Offer *offer = controller.offer() ? &*controller.offer() : nullptr;
    const AccountingOfferExchangeRates rates = AccountingOfferExchangeRates::fromOfferAndRecord(offer, *record);
    const AccountingDetailDisplay display = AccountingDetailDisplay::build(controller.displayCurrency(), language, offer,
                                                                          controller.order(), *record);
    const bool canExport = OrderAccountingPdfPolicy::canGenerateAccountingPdf(controller.order(), viewer());

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("orderAccountingColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The gap above the next block: none at the top, 12 under the toolbar, else 16.
    int gap = 0;
    // The gap is inserted before a block, not after it, so a skipped card leaves no double gap and
    // the last block no trailing one. If the tank card is empty, pricing follows the toolbar
    // directly and stands 12 below it, not 12 plus 16.
    const auto add = [&](QWidget *block, int gapBelow) {
        if (gap > 0)
            layout->addSpacing(gap);
        layout->addWidget(block);
        gap = gapBelow;
    };
    // Both reasons to skip a card return before add, which leaves the pending gap as it was. The
    // key names the card for the factory and also ends its object name.
    const auto card = [&](const char *key, const QList<offers::OfferDetailInfoRow> &rows) {
        const auto &makeCard = OrderDocumentViews::current().sectionCard;
        if (rows.isEmpty() || !makeCard)
            return;
        QWidget *section = makeCard(QString::fromLatin1(key), rows);
        section->setObjectName(QStringLiteral("orderAccountingSection_") + QString::fromLatin1(key));
        add(section, kAccountingBlockGap);
    };
    card("order_accounting_pdf_section_summary", display.summaryRows);
    // The toolbar holds the controller weakly, so it does not prolong its life, and a currency
    // chosen after the controller is gone does nothing.
    const std::weak_ptr<OrderAccountingDetailController> weak = controller_;
    add(new OrderAccountingCurrencyToolbar(language, controller.displayCurrency(), rates,
                                           [weak](const QString &code) {
                                               if (auto owner = weak.lock())
                                                   owner->setDisplayCurrency(code);
                                           }),
        kAccountingToolbarGap);
    card("order_accounting_section_tank_cost", display.tankAndCostRows);
    card("offer_detail_section_pricing", display.pricingRows);
    card("offer_detail_section_terms", display.termsRows);
    if (canExport) {
        const QPointer<OrderAccountingDetailPage> self(this);
        add(new OrderDetailViewPdfShortcut(controller.isExportingPdf(), [self] {
            if (!self)
                return;
            // Both callbacks own the controller, so the busy state can still be ended if the page
            // is destroyed while the export runs.
            std::shared_ptr<OrderAccountingDetailController> owner = self->controller_;
            DetachedTask::start(self->generatePdf([owner] { return owner->exportPdf(); },
                                                  [owner] { owner->completePdfExport(); }));
        }), 0);
    }
    showContent(column, true);
}

} // namespace features::orders
