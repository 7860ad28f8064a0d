/*
 * Builds the frame shared by the document screens: a header above a scrolling column whose content
 * subclasses replace through showContent. The hold on back navigation is a dynamic property of the
 * page: setHoldsBack writes it, and the interceptor that event installs on the route reads it at
 * each attempt to leave. generatePdf runs an export, its viewer and the completion callback in
 * turn, asking isShown first so that a page already left opens no viewer.
 */
#include "features/orders/documents/pages/order_document_page.h"
#include "features/features_namespace.h"

#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "features/orders/documents/order_pdf_export.h"
#include "features/orders/documents/pages/order_pdf_export_opener.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kDocumentMaxWidth = 520;

} // namespace

OrderDocumentPage::OrderDocumentPage(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    host_ = new QWidget;
    auto *hostLayout = new QVBoxLayout(host_);
    hostLayout->setSpacing(0);
    auto *scroll = new InsetPaddedScrollArea(host_, QMargins(16, 16, 16, 24), QStringLiteral("orderDocumentScroll"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    header->setObjectName(objectName + QStringLiteral("Header"));
    title_ = header->titleLabel();
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll, header));
}

OrderDocumentPage::~OrderDocumentPage()
{
    // Makes isShown answer false without a route lookup for the rest of the destruction.
    closed_ = true;
}

void OrderDocumentPage::showContent(QWidget *content, bool isContent)
{
    // The old column may be the sender of the click that got here: it goes after this event.
    if (shown_) {
        shown_->hide();
        host_->layout()->removeWidget(shown_);
        shown_->deleteLater();
    }
    auto *limited = new FormCardWidthLimiter(content, kDocumentMaxWidth);
    shown_ = limited;
    // Null for an outline or a message, while shown_ holds the width limiter in either case, since
    // that is the widget to remove next time.
    content_ = isContent ? content : nullptr;
    auto *layout = static_cast<QVBoxLayout *>(host_->layout());
    // Added on the first call only. Later calls remove just the old limiter, so the stretch stays
    // last and keeps short content at the top.
    if (layout->count() == 0)
        layout->addStretch(1);
    layout->insertWidget(0, limited);
    Q_EMIT rebuilt();
}

void OrderDocumentPage::setHoldsBack(bool holds)
{
    setProperty(AppPageRoute::kHoldsBackNavigationProperty, holds);
}

bool OrderDocumentPage::event(QEvent *event)
{
    // The route exists only once the page is on a navigator. Every way out (the header's back, a
    // back gesture, a pop by code) asks it, not only the back request.
    if (!interceptorInstalled_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        // Without a route the flag stays false, and the next show or parent change tries again.
        if (AppRoute *route = AppRoute::of(this)) {
            interceptorInstalled_ = true;
            const QPointer<OrderDocumentPage> self(this);
            // True lets the pop through. A property that was never set reads as false, so a page
            // that never held back can be left.
            route->setPopInterceptor(
                [self] { return !self || !self->property(AppPageRoute::kHoldsBackNavigationProperty).toBool(); });
        }
    }
    return QWidget::event(event);
}

bool OrderDocumentPage::isShown() const
{
    if (closed_)
        return false;
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

QCoro::Task<void> OrderDocumentPage::generatePdf(std::function<QCoro::Task<std::optional<OrderPdfExport>>()> exportPdf,
                                                 std::function<void()> complete)
{
    const QPointer<OrderDocumentPage> self(this);
    // The exception is kept so that complete runs once on success and failure alike before the
    // caller sees the error.
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<OrderPdfExport>> exporting = exportPdf();
        std::optional<OrderPdfExport> pdf = co_await std::move(exporting);
        // The page may have been destroyed or covered during the export; the viewer is then
        // skipped, but complete still runs.
        if (pdf && self && self->isShown()) {
            QCoro::Task<void> viewing = OrderPdfExportOpener::open(self.data(), *pdf);
            co_await std::move(viewing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    complete();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace features::orders
