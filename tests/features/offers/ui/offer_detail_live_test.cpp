#include "cloud/backend/back_end_session.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/accounts/account_client.h"
#include "cloud/documents/document_store.h"
#include "cloud/functions/back_end_functions.h"
#include "core/utils/detached_task.h"
#include "features/offers/backend/offer_pricing_functions.h"
#include "features/offers/models/discount_request_status.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/offer_detail_page_fixture.h"
#include "tests/support/korvaline_server_process.h"
#include "ui/scaffold/app_nested_page_header.h"

#include <QLabel>

using namespace features;
using namespace features::offers;
using accounts::succeed;
using accounts::valueOf;
using testsupport::waitUntil;

namespace {

// The quoting clerk's computer on a real korvaline-server, with a second computer of the firm
// (its own connection to the server) where the founder answers the clerk's request.
class OfferDetailLiveTest : public OfferDetailPageTest {
protected:
    void chooseBackend(cloud::DeploymentSettings &settings) override
    {
        const testsupport::ServerForClient started =
            testsupport::startServerFor(server, dir.filePath(QStringLiteral("server")), settings);
        if (started.unavailable)
            GTEST_SKIP() << started.failure.toStdString();
        ASSERT_TRUE(started.failure.isEmpty()) << started.failure.toStdString();
    }

    // The founder signed in on the second computer.
    std::shared_ptr<cloud::BackEndSession> foundersComputer()
    {
        otherCore = std::make_shared<cloud::BackEnd>(settings);
        auto app = valueOf(otherCore->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(settings)));
        valueOf(app->auth()->signInWithEmailAndPassword(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
        return app;
    }

    std::optional<testsupport::KorvalineServerProcess> server;
    std::shared_ptr<cloud::BackEnd> otherCore;
};

// The clerk keeps the offer open while the founder, on another computer, saves a lower price
// under a new number and completes the request: without anyone touching the clerk's screen, the
// banner goes, the answered request and the new total show, and the title carries the new number.
TEST_F(OfferDetailLiveTest, AnOpenDetailFollowsTheOfferAnsweredOnAnotherComputer)
{
    storeRequest(request(QStringLiteral("dr-live"), DiscountRequestStatus::pending, 30));
    signIn(QStringLiteral("quoter@a.test"));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->pendingBanner() != nullptr; }));
    const QString oldNumber = page->offer().offerNumber;

    const std::shared_ptr<cloud::BackEndSession> founder = foundersComputer();
    Offer::PricingUpdate pricing;
    pricing.currency = QStringLiteral("TL");
    pricing.priceExclVat = 900;
    pricing.priceInclVat = 1080;
    pricing.discountPercent = 10;
    cloud::MapValue data;
    data[QStringLiteral("offerId")] = offer_.id;
    data[QStringLiteral("pricing")] = cloud::Value(OfferPricingFunctions::encodePricing(pricing));
    data[QStringLiteral("renumber")] = true;
    valueOf(founder->functions().callable(OfferPricingFunctions::kUpdateOfferPricing).call(std::move(data)));
    succeed(founder->documents()
                .doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/dr-live").arg(firmA))
                .update(cloud::MapValue{
                    {QStringLiteral("status"), DiscountRequestStatusStorage::storageValue(DiscountRequestStatus::completed)},
                    {QStringLiteral("completedAt"), cloud::Value(cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 6), QTime(8, 0))))},
                    {QStringLiteral("completedByUserId"), ownerA}}));

    ASSERT_TRUE(waitUntil([&] {
        return !page->pendingDiscountRequest() && page->pendingBanner() == nullptr
               && page->discountRequestHistory().size() == 1 && page->offer().priceInclVat == 1080
               && page->offer().offerNumber != oldNumber;
    })) << "pending " << page->pendingDiscountRequest().has_value() << " total " << page->offer().priceInclVat;
    EXPECT_EQ(page->discountRequestHistory().first().status, DiscountRequestStatus::completed);
    auto *header = page->findChild<AppNestedPageHeader *>(QStringLiteral("offerDetailHeader"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->titleLabel()->text().contains(page->offer().offerNumber)) << header->titleLabel()->text().toStdString();
    EXPECT_FALSE(header->titleLabel()->text().contains(oldNumber));
}

} // namespace
