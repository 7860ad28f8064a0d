#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/exchange_rate_badge.h"
#include "features/orders/documents/pages/order_accounting_detail_controller.h"
#include "features/orders/documents/pages/order_accounting_detail_page.h"
#include "common/pdf/local_pdf_file_service.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/services/pdf_generation_service.h"
#include "features/orders/documents/pages/order_workshop_pdf_viewer_screen.h"
#include "features/orders/documents/pages/order_work_order_detail_controller.h"
#include "features/orders/documents/pages/order_work_order_detail_page.h"
#include "features/orders/documents/widgets/order_document_panels.h"
#include "features/orders/documents/widgets/order_work_order_material_table.h"
#include "features/offers/widgets/offer_detail_info_row_widget.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "tests/features/orders/ui/order_detail_page_fixture.h"
#include "tests/features/orders/ui/order_document_views_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"

#include "core/utils/locale_number_helper.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/revisions/pages/order_revision_detail_page.h"
#include "features/orders/revisions/order_revision_launcher.h"

#include <QCoroFuture>
#include <QPdfDocument>

namespace {

// The accounting and work-order screens reached from the order detail as the application wires
// them, their documents written for real and shown in the order PDF viewer.
class OrderDocumentPagesTest : public OrderDetailPageTest {
protected:
    void SetUp() override
    {
        OrderDetailPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OrderDetailScreens screens;
        screens.openAccounting = [](QWidget *context, Order order, FinancialRecord record) -> QCoro::Task<void> {
            QCoro::Task<bool> opening = OrderAccountingDetailPage::open(context, std::move(order), std::move(record));
            co_await std::move(opening);
        };
        screens.openWorkOrder = [](QWidget *context, Order order) -> QCoro::Task<void> {
            QCoro::Task<void> opening = OrderWorkOrderDetailPage::open(context, std::move(order));
            co_await std::move(opening);
        };
        OrderDetailScreens::install(screens);
        installOrderDocumentViews();

        // The documents are written to the test's folder, without the firm's branding.
        common::LocalPdfFileService::setDirectoriesForTesting(dir.filePath(QStringLiteral("pdf")),
                                                              dir.filePath(QStringLiteral("downloads")));
        features::offers::PdfGenerationService::setBrandingLoader({});
    }

    void TearDown() override
    {
        window_.reset();
        common::LocalPdfFileService::setDirectoriesForTesting({}, {});
        OrderDocumentViews::install({});
        OrderDetailPageTest::TearDown();
    }

    // Approved with work order 3000 and its record, as approval leaves them.
    Order seedApproved(const QString &currency = QStringLiteral("TL"))
    {
        Order order = approvedOrder(0);
        seedOrder(order);
        FinancialRecord record = aRecord(order, offer_.id);
        record.currency = currency;
        seedRecord(record);
        return order;
    }

    template <class Page>
    Page *waitForScreen()
    {
        Page *page = nullptr;
        const bool shown = waitUntil([&] {
            page = dynamic_cast<Page *>(topWidget());
            return page && page->content();
        });
        EXPECT_TRUE(shown);
        return shown ? page : nullptr;
    }

    // The view-PDF link of the page's current content, busy or not.
    template <class Page>
    static QAbstractButton *pdfLink(Page *page)
    {
        QWidget *content = page->content();
        return content ? content->findChild<QAbstractButton *>(QStringLiteral("orderViewPdfLink")) : nullptr;
    }

    OrderWorkshopPdfViewerScreen *viewer() const { return window_->find<OrderWorkshopPdfViewerScreen>(); }
    int viewerCount() const { return int(window_->navigator->findChildren<OrderWorkshopPdfViewerScreen *>().size()); }

    // From the tap on the link until the viewer closes: one document however often it is tapped,
    // and back leaves neither the viewer's screen nor the page until the viewer is closed.
    template <class Page>
    void checkPdfActionHoldsThePage(Page *page, const QString &subtitle)
    {
        QAbstractButton *link = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (link = pdfLink(page)) != nullptr; }));
        link->click();
        EXPECT_TRUE(page->controller().isExportingPdf());
        ASSERT_TRUE(waitUntil([&] { return viewer() != nullptr; }));
        EXPECT_TRUE(QFile::exists(viewer()->filePath()));
        const QLabel *shownSubtitle = viewer()->header()->subtitleLabel();
        EXPECT_EQ(shownSubtitle ? shownSubtitle->text() : QString(), subtitle);
        EXPECT_TRUE(page->controller().isExportingPdf());
        // A second tap while the document is shown.
        ASSERT_TRUE(waitUntil([&] { return (link = pdfLink(page)) != nullptr; }));
        link->click();
        QCoro::Task<std::optional<OrderPdfExport>> again = page->controller().exportPdf();
        EXPECT_FALSE(valueOf(std::move(again)).has_value());
        EXPECT_EQ(viewerCount(), 1);
        EXPECT_FALSE(AppNavigator::popRouteOf(page));

        const int routes = routeCount();
        ASSERT_TRUE(AppNavigator::popRouteOf(viewer()));
        ASSERT_TRUE(waitUntil([&] { return routeCount() == routes - 1 && topWidget() == page; }));
        ASSERT_TRUE(waitUntil([&] { return !page->controller().isExportingPdf(); }));
        EXPECT_TRUE(window_->navigator->maybePop());
        EXPECT_TRUE(waitUntil([&] { return routeCount() == routes - 2; }));
    }

};

// The text of a written PDF, page after page.
QString pdfText(const QString &path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + QLatin1Char('\n');
    return text;
}

// A revision requested and then approved on another computer of the firm shows at once on this
// computer's open order (its card; the request button gives way to the pending revision's) and on
// its open accounting screen (the view and its next document), and both steps are announced to
// the order's other viewers, not to the one who made them.
TEST_F(OrderDocumentPagesTest, ARevisionMadeOnAnotherComputerShowsOnTheOpenOrderAndItsAccounting)
{
    const QString otherManager = addStaff(firmA, QStringLiteral("manager2@a.test"), {{"isManager", true}});
    const Order order = seedApproved();
    OrderDetailScreens screens = OrderDetailScreens::current();
    screens.launchRevisionRequest = &OrderRevisionLauncher::launchRevisionRequest;
    screens.launchSalesOffer = &OrderRevisionLauncher::launchSalesOffer;
    screens.openRevisionDetail = &OrderRevisionDetailPage::openForOrder;
    OrderDetailScreens::install(screens);
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *detail = openPage(order);
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->financialRecord().has_value(); }));
    EXPECT_TRUE(detail->actionLayout().primary.contains(OrderDetailActionId::requestRevision));
    EXPECT_EQ(detail->revisionHistory(), nullptr);

    // The other manager, on a computer of its own.
    const cloud::DocumentStore b = computerOf(QStringLiteral("manager2@a.test"));
    OrderRevisionController::Environment env;
    const auth::AppUser manager = userOf(firmA, otherManager);
    env.currentUser = [manager] { return std::optional<auth::AppUser>(manager); };
    env.ownerId = [otherManager](const std::optional<auth::AppUser> &) { return std::optional<QString>(otherManager); };
    const QString company = firmA;
    env.scope = [b, company]() -> QCoro::Task<core::FirestorePathResolver> {
        co_return core::FirestorePathResolver(b, company, QStringLiteral("modular_tank"));
    };
    // The customer's answer is approved by the back end, called from that computer (the one just
    // connected) as its member.
    const cloud::BackEndFunctions functionsOfB = computers.back().second->functions();
    env.callFunction = [functionsOfB](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
        QCoro::Task<cloud::MapValue> calling = functionsOfB.callable(name).call(std::move(data));
        co_return co_await std::move(calling);
    };
    OrderRevisionController onB(*storedOrder(order.id), {}, {}, env);
    OrderRevisionRequestedConfiguration longer = OrderRevisionRequestedConfiguration::fromOrder(order);
    longer.aFull += 1;
    const std::optional<OrderRevision> requested = valueOf(onB.submitRevisionRequest({}, longer));
    ASSERT_TRUE(requested);

    ASSERT_TRUE(waitUntil([&] { return detail->pendingRevision().has_value(); }));
    EXPECT_EQ(detail->pendingRevision()->id, requested->id);
    ASSERT_TRUE(waitUntil([&] { return detail->revisionHistory() != nullptr; }));
    EXPECT_FALSE(detail->actionLayout().primary.contains(OrderDetailActionId::requestRevision));
    EXPECT_TRUE(detail->actionLayout().primary.contains(OrderDetailActionId::openPendingRevision));

    press(detail, QStringLiteral("orderShortcut_accounting"));
    auto *accounting = waitForScreen<OrderAccountingDetailPage>();
    ASSERT_TRUE(accounting);
    ASSERT_TRUE(waitUntil([&] { return !accounting->controller().isLoading(); }));
    EXPECT_EQ(accounting->controller().financialRecord()->revisionNumber, 0);

    // Priced and approved there too: the revision offer as the price screen saves it.
    features::orders::RevisionOfferContext context;
    context.order = *storedOrder(order.id);
    context.parentOffer = offer_;
    context.rootOfferNumber = offer_.offerNumber;
    context.revision = *requested;
    context.reason = OrderRevisionReason::customerRequest;
    context.operationalCostBearer = OrderRevisionOperationalCostBearer::manufacturer;
    features::offers::Offer draft = offer_;
    draft.id = QStringLiteral("draft");
    draft.aFull += 1;
    draft.priceExclVat = 1500;
    draft.priceInclVat = 1800;
    draft.createdByUserId = otherManager;
    const features::offers::Offer revisionOffer = OrderRevisionController::decorateRevisionOfferDraft(draft, context);
    seed(firmA, revisionOffer);
    const std::optional<OrderRevision> priced = valueOf(onB.attachRevisionOffer(*requested, revisionOffer, context));
    ASSERT_TRUE(priced);
    ASSERT_TRUE(valueOf(onB.approveRevision(*priced)));

    ASSERT_TRUE(waitUntil([&] { return detail->order().activeRevisionNumber == 1 && !detail->pendingRevision(); }));
    ASSERT_TRUE(waitUntil([&] {
        return !detail->revisions().isEmpty() && detail->revisions().last().status == OrderRevisionStatus::approved
            && detail->financialRecord() && detail->financialRecord()->revisionNumber == 1;
    }));
    const OrderAccountingDetailController &shown = accounting->controller();
    ASSERT_TRUE(waitUntil([&] {
        return shown.financialRecord()->revisionNumber == 1 && shown.offer() && shown.offer()->id == revisionOffer.id
            && shown.order().activeRevisionNumber == 1;
    }));
    const FinancialRecord record = *shown.financialRecord();
    EXPECT_EQ(record.sourceOfferId, revisionOffer.id);
    const auto shownTexts = [&] {
        QStringList texts;
        for (const auto *row : accounting->content()->findChildren<features::offers::OfferDetailInfoRowWidget *>())
            texts << row->valueWidget()->text();
        return texts.join(QLatin1Char('|'));
    };
    const QString recordPrice = LocaleNumberHelper::format(QStringLiteral("en"), record.priceExclVat, 2) + QStringLiteral(" TL");
    const bool repriced = waitUntil([&] { return accounting->content() && shownTexts().contains(recordPrice); });
    EXPECT_TRUE(repriced) << shownTexts().toStdString() << " / " << recordPrice.toStdString();

    QCoro::Task<std::optional<OrderPdfExport>> exporting = accounting->controller().exportPdf();
    const std::optional<OrderPdfExport> pdf = valueOf(std::move(exporting));
    accounting->controller().completePdfExport();
    ASSERT_TRUE(pdf);
    const QString text = pdfText(pdf->filePath);
    EXPECT_TRUE(text.contains(QStringLiteral("REVISION 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(recordPrice)) << text.toStdString();

    // Announced to the owner, who did neither, and not to the manager who did both.
    const auto inboxHas = [&](const QString &uid, const QString &entry) {
        return valueOf(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/%3").arg(firmA, uid, entry)).get()).exists();
    };
    const QStringList entries{QString(QStringLiteral("order_revision_requested_") + requested->id),
                              QString(QStringLiteral("order_revision_approved_") + requested->id)};
    for (const QString &entry : entries) {
        EXPECT_TRUE(waitUntil([&] { return inboxHas(ownerA, entry); })) << entry.toStdString();
        EXPECT_FALSE(inboxHas(otherManager, entry)) << entry.toStdString();
    }
}

TEST_F(OrderDocumentPagesTest, TheAccountingPdfIsMadeOnceAndHoldsThePageUntilItsViewerCloses)
{
    const Order order = seedApproved();
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *detail = openPage(order);
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->financialRecord().has_value(); }));
    press(detail, QStringLiteral("orderShortcut_accounting"));
    auto *page = waitForScreen<OrderAccountingDetailPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Accounting – Work Order 3000"));
    EXPECT_TRUE(page->controller().offer().has_value());
    EXPECT_TRUE(page->content()->findChild<features::offers::OfferDetailSectionCard *>(
        QStringLiteral("orderAccountingSection_order_accounting_pdf_section_summary")));

    checkPdfActionHoldsThePage(page, QStringLiteral("3000"));
}

// An offer's price edited on another computer reaches its order and the order's record through
// the back end, whichever computer edits it: the accounting screen opened here, and its PDF, show
// the new price.
TEST_F(OrderDocumentPagesTest, AnOfferPriceEditedOnAnotherComputerReachesTheAccountingScreenAndItsPdf)
{
    const Order order = seedApproved();
    signIn(QStringLiteral("owner@a.test"));

    // B, a manager's computer of its own, prices the offer anew.
    computerOf(QStringLiteral("owner@a.test"));
    Offer::PricingUpdate pricing;
    pricing.currency = QStringLiteral("TL");
    pricing.priceExclVat = 2345.67;
    pricing.priceInclVat = 2814.80;
    pricing.paymentType = offer_.paymentType;
    cloud::MapValue data;
    data[QStringLiteral("offerId")] = cloud::Value(offer_.id);
    data[QStringLiteral("pricing")] = cloud::Value(features::offers::OfferPricingFunctions::encodePricing(pricing));
    valueOf(computers.back().second->functions().callable(features::offers::OfferPricingFunctions::kUpdateOfferPricing).call(data));
    ASSERT_TRUE(waitUntil([&] { return FinancialRecord::fromFirestore(order.id, stored(recordPath(order.id))).priceExclVat == 2345.67; }));
    EXPECT_EQ(storedOrder(order.id)->sourceOfferUnitPriceExclVat, 2345.67);

    OrderDetailPage *detail = openPage(*storedOrder(order.id));
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->financialRecord().has_value(); }));
    press(detail, QStringLiteral("orderShortcut_accounting"));
    auto *page = waitForScreen<OrderAccountingDetailPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->controller().financialRecord());
    EXPECT_EQ(page->controller().financialRecord()->priceExclVat, 2345.67);
    EXPECT_EQ(page->controller().financialRecord()->priceInclVat, 2814.80);
    bool shown = false;
    for (const QLabel *label : page->content()->findChildren<QLabel *>())
        shown = shown || label->text().contains(QStringLiteral("2,345.67"));
    EXPECT_TRUE(shown) << "the sales price on the screen";

    QAbstractButton *link = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (link = pdfLink(page)) != nullptr; }));
    link->click();
    ASSERT_TRUE(waitUntil([&] { return viewer() != nullptr; }));
    QPdfDocument document;
    ASSERT_EQ(document.load(viewer()->filePath()), QPdfDocument::Error::None);
    QString text;
    for (int i = 0; i < document.pageCount(); ++i)
        text += document.getAllText(i).text();
    EXPECT_TRUE(text.contains(QStringLiteral("2,345.67"))) << text.toStdString();
    ASSERT_TRUE(AppNavigator::popRouteOf(viewer()));
}

// The accounting screen's currency is the record's each time it opens; a choice on the toolbar
// reprices every row and is forgotten with the screen.
TEST_F(OrderDocumentPagesTest, TheCurrencyChoiceRepricesTheRowsAndIsForgottenOnClose)
{
    const Order order = seedApproved(QStringLiteral("EUR"));
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *detail = openPage(order);
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->financialRecord().has_value(); }));
    for (int visit = 0; visit < 2; ++visit) {
        press(detail, QStringLiteral("orderShortcut_accounting"));
        auto *page = waitForScreen<OrderAccountingDetailPage>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->controller().displayCurrency(), QStringLiteral("EUR"));
        auto *badge = page->content()->findChild<common::ExchangeRateBadge *>();
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->currencyCode(), QStringLiteral("EUR"));
        auto *toggle = page->content()->findChild<parameters::PriceCurrencyToggle *>();
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->selectedIndex(), 2);
        // The cost rows' amounts, by the currency they end in.
        const auto costsIn = [&](const QString &code) {
            int count = 0;
            const auto *costs = page->content()->findChild<features::offers::OfferDetailSectionCard *>(
                QStringLiteral("orderAccountingSection_order_accounting_section_tank_cost"));
            for (const features::offers::OfferDetailInfoRowWidget *row : costs->rowWidgets())
                count += row->valueWidget()->text().endsWith(QLatin1Char(' ') + code) ? 1 : 0;
            return count;
        };
        const int inEuros = costsIn(QStringLiteral("EUR"));
        EXPECT_GT(inEuros, 0);
        EXPECT_EQ(costsIn(QStringLiteral("TL")), 0);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(0).center().toPoint());
        ASSERT_TRUE(waitUntil([&] { return page->controller().displayCurrency() == QLatin1String("TL"); }));
        ASSERT_TRUE(waitUntil([&] { return page->content() && !page->content()->findChild<common::ExchangeRateBadge *>(); }));
        EXPECT_EQ(costsIn(QStringLiteral("TL")), inEuros);
        EXPECT_EQ(costsIn(QStringLiteral("EUR")), 0);
        ASSERT_TRUE(window_->navigator->maybePop());
        ASSERT_TRUE(waitUntil([&] { return topWidget() == detail; }));
    }
}

// The accounting screen shows an order's money only to who may see it: the order detail offers
// no way there, and a way in that skips it (a direct open, a pushed route) shows nothing and
// reads nothing. The back end refuses such a user the record itself (the orders' rule tests).
TEST_F(OrderDocumentPagesTest, TheAccountingScreenRefusesAUserWhoMayNotSeeTheRecord)
{
    const Order order = seedApproved();
    const FinancialRecord record = aRecord(order, offer_.id);
    signIn(QStringLiteral("producer@a.test"));
    OrderDetailPage *detail = openPage(order);
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->actionLayout().shortcuts.contains(OrderDetailActionId::accounting));
    EXPECT_TRUE(detail->actionLayout().shortcuts.contains(OrderDetailActionId::workOrder));

    QCoro::Task<bool> opening = OrderAccountingDetailPage::open(detail, order, record);
    EXPECT_FALSE(valueOf(std::move(opening)));
    EXPECT_EQ(topWidget(), detail);

    DetachedTask::start([](QWidget *context, Order o, FinancialRecord r) -> QCoro::Task<void> {
        QFuture<QVariant> closed = AppNavigator::of(context)->push(OrderAccountingDetailPage::route(o, r));
        co_await closed;
    }(detail, order, record));
    OrderAccountingDetailPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = dynamic_cast<OrderAccountingDetailPage *>(topWidget())) != nullptr; }));
    EXPECT_TRUE(page->isRefused());
    EXPECT_FALSE(page->content());
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("orderAccountingRefused")));
    EXPECT_TRUE(page->findChildren<features::offers::OfferDetailSectionCard *>().isEmpty());
    EXPECT_FALSE(page->controller().offer().has_value());
    EXPECT_FALSE(pdfLink(page));
}

// The work order of a tank with a half module on every axis: the drawing gets the half modules,
// the material list its lines, and its PDF behaves as the accounting one.
TEST_F(OrderDocumentPagesTest, TheWorkOrderDrawsHalfModulesAndHoldsThePageWhileItsPdfIsShown)
{
    Order order = approvedOrder(0);
    order.aFull = 2;
    order.aHalf = 1;
    order.bFull = 3;
    order.bHalf = 1;
    order.hFull = 1;
    order.hHalf = 1;
    seedOrder(order);
    signIn(QStringLiteral("producer@a.test"));
    OrderDetailPage *detail = openPage(order);
    ASSERT_TRUE(detail);
    press(detail, QStringLiteral("orderShortcut_workOrder"));
    auto *page = waitForScreen<OrderWorkOrderDetailPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Work Order 3000"));
    auto *panel = page->content()->findChild<OrderWorkOrderIsometricPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->extents(), (std::array<double, 3>{3.5, 2.5, 1.5}));
    EXPECT_FALSE(page->controller().materialRows().isEmpty());
    const auto *list = page->content()->findChild<OrderWorkOrderMaterialList *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->findChildren<QWidget *>(QStringLiteral("materialRow")).size(), page->controller().materialRows().size());

    // A revision approved elsewhere rebuilds the stored order's tank: the open sheet follows it.
    Order revised = order;
    revised.aFull = 4;
    revised.aHalf = 0;
    revised.activeRevisionNumber = 1;
    seedOrder(revised);
    ASSERT_TRUE(waitUntil([&] {
        const auto *shown = page->content() ? page->content()->findChild<OrderWorkOrderIsometricPanel *>() : nullptr;
        return shown && shown->extents() == std::array<double, 3>{3.5, 4.0, 1.5};
    }));
    EXPECT_EQ(page->controller().order().activeRevisionNumber, 1);

    checkPdfActionHoldsThePage(page, QString());
}

// Without a work-order number there is no workshop document: the screen shows the sheet without
// the shortcut. A material name wider than its column stays on one line, drawn smaller.
TEST_F(OrderDocumentPagesTest, WithoutTheWorkshopRightTheShortcutIsLeftOutAndLongNamesShrink)
{
    Order order = approvedOrder(0);
    order.workOrderNumber.reset();
    signIn(QStringLiteral("owner@a.test"));
    OrderWorkshopSheetData sheet = valueOf(OrderWorkshopSheetService::load(order));
    sheet.materialRows.prepend({QStringLiteral("Galvanised tension rod with double nut and washer set, M16 x 2400"),
                                QStringLiteral("2,0"), QStringLiteral("12"), QStringLiteral("pcs")});
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(480, 1600));
    window_->navigator->push(OrderWorkOrderDetailPage::route(order, sheet), false);
    auto *page = waitForScreen<OrderWorkOrderDetailPage>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(pdfLink(page));

    OrderCompactTextCell *cell = nullptr;
    for (auto *candidate : page->content()->findChildren<OrderCompactTextCell *>(QStringLiteral("materialCell"))) {
        if (candidate->text().startsWith(QStringLiteral("Galvanised tension rod")))
            cell = candidate;
    }
    ASSERT_TRUE(cell);
    ASSERT_TRUE(waitUntil([&] { return cell->isVisible() && cell->width() > 0; }));
    EXPECT_LT(cell->drawnSize(), 13);
    EXPECT_GE(cell->drawnSize(), 6);
    EXPECT_EQ(cell->height(), cell->sizeHint().height());
}

} // namespace
