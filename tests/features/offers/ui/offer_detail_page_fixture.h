/*
 * Gives the page tests one seeded offer, a signed-in user and an opened detail page, and clears
 * the shared state between them. SetUp stores the offer and keeps the same value in offer_, from
 * which the requests, the store paths and the opened page take their ids. A test stores the
 * requests it needs and signs in before it calls openPage. The page then lives in window_, so
 * pointers to it are good only while that window stands.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"

#include <QLabel>

#include <memory>

using namespace features;
using namespace features::offers;

// The detail page against the real back end: firm A's founder (root and manager) and its quoting
// clerk, whose offer it is.
class OfferDetailPageTest : public ::offers::OffersBackendFixture {
protected:
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        // The controller is shared by the whole process and remembers the offer last named by a
        // notification. A value left by an earlier test would change how often the page loads its
        // requests.
        OffersListController::resetInstanceForTesting();
        offer_ = offer(QStringLiteral("of1"), 0x18CC251F400, 3, quoter);
        seed(firmA, offer_);
    }

    void TearDown() override
    {
        // The window goes first, so that the page is torn down while the controller and the back
        // end still exist.
        window_.reset();
        OffersListController::resetInstanceForTesting();
        OffersBackendFixture::TearDown();
        // The language outlives the fixture, so the English set in SetUp must not reach the next
        // test.
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    void signIn(const QString &email) { accounts::succeed(controller().signIn(email, QString::fromLatin1(kPassword))); }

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
        // Only a rejection gets its answer here, one hour after the request: minute 1 gives 09:01
        // and 10:01. For a completed request the caller sets completedAt and completedByUserId.
        // The minute must stay within 0 to 59 to make a valid time.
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
        accounts::succeed(store->doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(firmA, r.id))
                    .set(FirestoreDiscountRequestRepository::encodeRequest(r)));
    }

    OfferDetailPage *openPage()
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offers tab")), QSize(480, 1600));
        // The task is started without waiting for it; the page is found by polling the window
        // below.
        DetachedTask::start(OfferDetailPage::open(window_->navigator.get(), offer_));
        OfferDetailPage *page = nullptr;
        // A timeout only records a failure and null is returned, so callers assert on the pointer
        // before they use it.
        EXPECT_TRUE(testsupport::waitUntil([&] { return (page = window_->find<OfferDetailPage>()) != nullptr; }));
        return page;
    }

    static QStringList sectionNames(const OfferDetailPage *page)
    {
        QStringList names;
        for (QWidget *section : page->sectionWidgets()) {
            // Cards share one type and are told apart by their first label, in lower case
            // ("customer"); other sections go by object name ("offerDetailHistory").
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
