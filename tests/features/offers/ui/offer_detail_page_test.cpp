#include "common/widgets/app_input_blocker.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/pages/offer_detail/offer_detail_summary_card.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "ui/navigation/app_page_route.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

#include <QLabel>

using namespace features;
using namespace features::offers;
using testsupport::waitUntil;
using accounts::succeed;

namespace {

// The detail page against the real back end: firm A's founder (root and manager) and its quoting
// clerk, whose offer it is.
class OfferDetailPageTest : public ::offers::OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        OffersListController::resetInstanceForTesting();
        offer_ = offer(QStringLiteral("of1"), 0x18CC251F400, 3, quoter);
        seed(firmA, offer_);
    }

    void TearDown() override
    {
        window_.reset();
        OffersListController::resetInstanceForTesting();
        OffersBackendFixture::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    void signIn(const QString &email) { succeed(controller().signIn(email, QString::fromLatin1(kPassword))); }

    DiscountRequest request(const QString &id, DiscountRequestStatus status, int minute)
    {
        DiscountRequest r;
        r.id = id;
        r.offerId = offer_.id;
        r.offerNumber = offer_.offerNumber;
        r.customerTitle = offer_.customerTitle;
        r.requestedByUserId = quoter;
        r.assignedManagerUserId = ownerA;
        r.reason = QStringLiteral("Competitor offered less");
        r.status = status;
        r.requestedAt = cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, minute)));
        if (status == DiscountRequestStatus::rejected) {
            r.rejectedAt = cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, minute)));
            r.rejectedByUserId = ownerA;
            r.rejectionReason = QStringLiteral("Price is already low");
        }
        return r;
    }

    // As the operator writes it, past the rules.
    void storeRequest(const DiscountRequest &r)
    {
        succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(firmA, r.id))
                    .set(FirestoreDiscountRequestRepository::encodeRequest(r)));
    }

    OfferDetailPage *openPage()
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offers tab")), QSize(480, 1600));
        DetachedTask::start(OfferDetailPage::open(window_->navigator.get(), offer_));
        OfferDetailPage *page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = window_->find<OfferDetailPage>()) != nullptr; }));
        return page;
    }

    static QStringList sectionNames(const OfferDetailPage *page)
    {
        QStringList names;
        for (QWidget *section : page->sectionWidgets()) {
            if (auto *card = qobject_cast<OfferDetailSectionCard *>(section))
                names << card->findChild<QLabel *>()->text().toLower();
            else
                names << section->objectName();
        }
        return names;
    }

    Offer offer_;
    std::unique_ptr<NavigatorWindow> window_;
};

} // namespace

// The manager opens an offer with a pending request and an answered one: the banner sits between
// the summary and the customer card, the history closes the list, and the manager may answer but
// not edit. A notification naming the offer reloads the requests once; the same one again does not.
TEST_F(OfferDetailPageTest, SectionsInOrderAndTheNotificationReload)
{
    storeRequest(request(QStringLiteral("dr-old"), DiscountRequestStatus::rejected, 1));
    storeRequest(request(QStringLiteral("dr-new"), DiscountRequestStatus::pending, 30));
    signIn(QStringLiteral("owner@a.test"));

    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->pendingBanner() && page->historySection() && page->metaCard(); }));
    EXPECT_EQ(sectionNames(page),
              (QStringList{QStringLiteral("offerDetailSummaryCard"), QStringLiteral("offerDetailPendingBanner"),
                           QStringLiteral("customer"), QStringLiteral("tank details"), QStringLiteral("pricing"),
                           QStringLiteral("terms"), QStringLiteral("quote details"), QStringLiteral("offerDetailHistory")}));
    EXPECT_EQ(page->pendingDiscountRequest()->id, QStringLiteral("dr-new"));
    EXPECT_EQ(page->discountRequestHistory().size(), 1);
    EXPECT_NE(page->pendingBanner()->fulfillButton(), nullptr);
    EXPECT_NE(page->pendingBanner()->rejectButton(), nullptr);
    EXPECT_EQ(page->pendingBanner()->cancelButton(), nullptr);
    EXPECT_FALSE(page->capabilities().canEditPricing);
    EXPECT_FALSE(page->capabilities().canOpenPdf);
    EXPECT_EQ(page->actionLayout().sheet, (QList<OfferDetailActionId>{OfferDetailActionId::recordAccess, OfferDetailActionId::deleteOffer}));

    // Answered elsewhere; the notification names this offer.
    DiscountRequest done = request(QStringLiteral("dr-new"), DiscountRequestStatus::completed, 30);
    done.completedAt = cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 6), QTime(8, 0)));
    done.completedByUserId = ownerA;
    storeRequest(done);
    const int loadsBefore = page->discountLoadCount();
    DetachedTask::start(OffersListController::instance().syncDiscountRequestsFromNotification(offer_.id));
    ASSERT_TRUE(waitUntil([&] { return !page->pendingDiscountRequest() && page->discountRequestHistory().size() == 2; }));
    EXPECT_EQ(page->pendingBanner(), nullptr);
    EXPECT_EQ(page->discountLoadCount(), loadsBefore + 1);
    EXPECT_TRUE(page->capabilities().canEditPricing);

    bool synced = false;
    DetachedTask::start([](bool *out) -> QCoro::Task<void> {
        co_await OffersListController::instance().syncDiscountRequestsFromNotification(QStringLiteral("of1"));
        *out = true;
    }(&synced));
    ASSERT_TRUE(waitUntil([&] { return synced; }));
    EXPECT_EQ(page->discountLoadCount(), loadsBefore + 1);
}

// The cell already naming the offer when the page opens reloads once more right away.
TEST_F(OfferDetailPageTest, AnEarlierNotificationForTheOfferReloadsAtOpening)
{
    signIn(QStringLiteral("quoter@a.test"));
    bool synced = false;
    DetachedTask::start([](bool *out) -> QCoro::Task<void> {
        co_await OffersListController::instance().syncDiscountRequestsFromNotification(QStringLiteral("of1"));
        *out = true;
    }(&synced));
    ASSERT_TRUE(waitUntil([&] { return synced; }));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->discountLoadCount(), 2);
    // The quoter's own offer, nothing pending: edit is the primary action, the request in the sheet.
    ASSERT_TRUE(waitUntil([&] { return page->metaCard() != nullptr; }));
    EXPECT_EQ(page->actionLayout().priority, QList<OfferDetailActionId>{OfferDetailActionId::editPricing});
    EXPECT_TRUE(page->actionLayout().sheet.contains(OfferDetailActionId::requestDiscount));
    EXPECT_NE(page->actionButtons(), nullptr);
}

// Any way in other than the list checks that the user may see the offer; a clerk without rights
// gets the message and no page.
TEST_F(OfferDetailPageTest, OtherEntriesRefuseAnOfferTheUserMayNotSee)
{
    signIn(QStringLiteral("staff@a.test"));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("notification")));
    bool opened = true;
    bool done = false;
    DetachedTask::start([](QWidget *context, Offer o, bool *result, bool *finished) -> QCoro::Task<void> {
        *result = co_await OfferDetailPage::openChecked(context, std::move(o));
        *finished = true;
    }(window_->navigator.get(), offer_, &opened, &done));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(window_->navigator->routes().size(), 1);
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("offer_detail_not_available")));

    Offer shared = offer_;
    shared.visibleToUserIds = {staff};
    EXPECT_TRUE(OfferDetailPage::mayOpen(shared, controller().currentUser()));
}

// While an action runs the body takes no input and back navigation is held; both return after.
TEST_F(OfferDetailPageTest, BusyBlocksTheBodyAndHoldsBackNavigation)
{
    signIn(QStringLiteral("quoter@a.test"));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->inputBlocker()->isVisible());

    page->setEditingPricing(true);
    EXPECT_TRUE(page->inputBlocker()->isVisible());
    EXPECT_TRUE(page->property(AppPageRoute::kHoldsBackNavigationProperty).toBool());
    window_->navigator->handleBackRequest();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->navigator->routes().size(), 2);

    page->setEditingPricing(false);
    EXPECT_FALSE(page->inputBlocker()->isVisible());
    EXPECT_FALSE(page->property(AppPageRoute::kHoldsBackNavigationProperty).toBool());
}

// Not a check: renders the offer detail page for the README's screenshots, as the quoting clerk
// who asked for a discount and as the manager who is to answer. Run with
// --gtest_also_run_disabled_tests and KORVALINE_SCREENSHOT_DIR set.
TEST_F(OfferDetailPageTest, DISABLED_Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    const auto rename = [&](const QString &uid, const QString &name) {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, uid)).update({{QStringLiteral("name"), name}}));
    };
    rename(ownerA, QStringLiteral("Selin Aydın"));
    rename(quoter, QStringLiteral("Murat Koç"));
    offer_.customerTitle = QStringLiteral("Kaya Tarım Ürünleri A.Ş.");
    offer_.city = QStringLiteral("Konya");
    offer_.contactName = QStringLiteral("Ayşe Kaya");
    offer_.contactPhone = QStringLiteral("+905321234567");
    offer_.priceExclVat = 212500;
    offer_.priceInclVat = 255000;
    offer_.discountPercent = 5;
    offer_.quantity = 2;
    offer_.isOfficial = true;
    offer_.specialNotes = QStringLiteral("Delivery to the site in May");
    seed(firmA, offer_);
    storeRequest(request(QStringLiteral("dr-old"), DiscountRequestStatus::rejected, 1));
    DiscountRequest pending = request(QStringLiteral("dr-new"), DiscountRequestStatus::pending, 30);
    pending.reason = QStringLiteral("The customer has a competing quote 8% lower.");
    storeRequest(pending);

    for (const auto &[email, name] : {std::pair{QStringLiteral("quoter@a.test"), QStringLiteral("staff")},
                                      std::pair{QStringLiteral("owner@a.test"), QStringLiteral("manager")}}) {
        for (bool dark : {false, true}) {
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            signIn(email);
            OfferDetailPage *page = openPage();
            ASSERT_TRUE(page);
            window_->navigator->resize(520, 2000);
            ASSERT_TRUE(waitUntil([&] { return page->pendingBanner() && page->historySection() && page->metaCard(); }));
            // The route's entrance settles before the picture is taken.
            waitUntil([] { return false; }, 600);
            window_->navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("offer-detail-%1-%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            window_.reset();
            succeed(controller().signOut());
        }
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}
