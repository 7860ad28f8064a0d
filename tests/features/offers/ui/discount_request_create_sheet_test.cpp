/*
 * Checks the discount request sheet from opening to result: whom it offers as managers, when
 * submit is enabled, what gets stored, and what happens when the create fails or nobody can
 * answer. Each test signs in a user, opens the sheet through the fixture, and then works its
 * controls or measures them. Results arrive asynchronously, so the tests wait on the shared
 * outcome, the toast or the selected row before they check further.
 */
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/pages/discount_request/discount_request_create_sheet.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/discount_request_create_sheet_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace features;
using namespace features::offers;

namespace {

QString requestsPath(const QString &company)
{
    return QStringLiteral("companies/%1/modular_tank/root/discount_requests").arg(company);
}

} // namespace

TEST_F(DiscountRequestCreateSheetTest, OffersTheManagersAndStoresTheTrimmedReasonForTheChosenOne)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    // The clerk who asks is also the offer's creator, and the offer is seeded before the sheet
    // opens on it.
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o1"), 0x1000, 1, quoter);
    seed(firmA, offer);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));

    // The founder and the manager, never the requester; the first one by name is chosen.
    EXPECT_TRUE(option(ownerA));
    // Fatal if absent, because the row is dereferenced below.
    ASSERT_TRUE(option(manager));
    EXPECT_FALSE(option(quoter));
    EXPECT_FALSE(option(staff));
    EXPECT_EQ(option(manager)->title(), "Aylin Manager");
    EXPECT_EQ(option(manager)->subtitle(), "manager@a.test");
    EXPECT_TRUE(option(manager)->isSelected());
    EXPECT_FALSE(option(ownerA)->isSelected());

    // Blank or only white space: submit stays off.
    EXPECT_FALSE(submit()->isEnabled());
    type(QStringLiteral("   "));
    EXPECT_EQ(reason()->text(), "   ");
    EXPECT_FALSE(submit()->isEnabled());

    option(ownerA)->click();
    // The row is looked up again on each try, since choosing may replace the rows and leave an
    // earlier pointer stale.
    ASSERT_TRUE(testsupport::waitUntil([&] { return option(ownerA) && option(ownerA)->isSelected(); }));
    EXPECT_FALSE(option(manager)->isSelected());

    // One blank, 498 letters and two blanks make 501 characters, so the last blank no longer fits.
    type(QStringLiteral(" ") + QString(498, QLatin1Char('r')) + QStringLiteral("  "));
    // The field takes 500 characters; trimmed, 498 remain.
    EXPECT_EQ(reason()->text().size(), 500);
    const QString body = reason()->text().trimmed();
    EXPECT_EQ(body.size(), 498);
    ASSERT_TRUE(submit()->isEnabled());
    submit()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    ASSERT_TRUE(out->request.has_value());
    EXPECT_EQ(out->request->assignedManagerUserId, ownerA);
    EXPECT_EQ(out->request->requestedByUserId, quoter);
    EXPECT_EQ(out->request->reason, body);
    EXPECT_TRUE(out->request->requestedFromExistingOfferDetail);
    // Read back from the store, to show that the trimmed reason was saved and not merely returned.
    const cloud::DocumentSnapshot stored =
        accounts::valueOf(store->doc(requestsPath(firmA) + QLatin1Char('/') + out->request->id).get());
    ASSERT_TRUE(stored.exists());
    EXPECT_EQ(stored.get(QStringLiteral("reason")).toString(), body);
    EXPECT_EQ(stored.get(QStringLiteral("status")).toString(), "pending");
}

TEST_F(DiscountRequestCreateSheetTest, AFailedCreateShowsTheAlertAndKeepsTheSheetOpen)
{
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    // A revision offer may not get a request: the controller refuses it.
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o2"), 0x2000, 2, quoter, {}, true);
    seed(firmA, offer);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));
    type(QStringLiteral("Competitor offered less"));
    submit()->click();
    // Also stops when the sheet closes, so that a create that wrongly succeeds fails at the next
    // check instead of running into the timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        if (out->done)
            return true;
        return currentToastText() == LabelTranslation::translate(QStringLiteral("discount_request_create_failed"));
    }));
    ASSERT_FALSE(out->done);
    // The toast may come before the button has left its loading state, so that is waited for
    // separately.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !submit()->isLoading() && submit()->isEnabled(); }));
    EXPECT_TRUE(reason()->isEnabled());
    // The refused create has left no request behind.
    EXPECT_EQ(count(requestsPath(firmA)), 0);

    // The sheet still answers to cancel after the failure, and closing it this way yields no
    // request.
    find<QAbstractButton>("discountRequestCancelButton")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
    EXPECT_FALSE(out->request.has_value());
}

TEST_F(DiscountRequestCreateSheetTest, WithoutAnyOtherManagerTheSheetSaysSoAndCannotSubmit)
{
    // Firm B has its founder alone; the founder is never offered to himself.
    signInAs(QStringLiteral("owner@b.test"), firmB);
    // This offer is not seeded, as the test never gets as far as storing a request.
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o3"), 0x3000, 3, ownerB);
    std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmB, ownerB));
    EXPECT_TRUE(find<QLabel>("discountRequestNoManager")->isVisible());
    EXPECT_FALSE(find<QWidget>("discountRequestCreateForm")->isVisible());
    EXPECT_FALSE(submit()->isEnabled());
    // A click on the disabled button must not close the sheet or finish the outcome.
    submit()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(out->done);
}

// On a 1280 × 720 desktop window, the side sheet with two managers to choose from shows the whole
// form: the reason, submit and cancel are all on screen and nothing is cut off.
TEST_F(DiscountRequestCreateSheetTest, TheWholeSheetFitsADesktopWindow)
{
    // The fixture's window starts at 500 × 900, so it is widened before the sheet opens and lays
    // itself out.
    window_->navigator->resize(1280, 720);
    QCoreApplication::processEvents();
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o1"), 0x1000, 1, quoter);
    seed(firmA, offer);
    open(offer, userOf(firmA, quoter));
    auto *cancel = find<QWidget>("discountRequestCancelButton");
    ASSERT_TRUE(cancel);
    QWidget *window = window_->navigator.get();
    // Once the sheet has slid in.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The position is mapped to the window, because during the slide the button can already be
        // visible while part of it lies outside.
        return cancel->isVisible() && cancel->height() > 0
               && window->rect().contains(QRect(cancel->mapTo(window, QPoint(0, 0)), cancel->size()));
    }));
    for (QWidget *part : {static_cast<QWidget *>(reason()), static_cast<QWidget *>(submit()), cancel}) {
        // Being inside the window is not enough: a part can lie within it and still be cut off by
        // a parent, which the visible region shows.
        const QRect onWindow(part->mapTo(window, QPoint(0, 0)), part->size());
        EXPECT_TRUE(window->rect().contains(onWindow)) << part->objectName().toStdString();
        // Not clipped by the sheet's scroll view or frame either.
        EXPECT_EQ(part->visibleRegion().boundingRect(), part->rect()) << part->objectName().toStdString();
    }
}
