// Two users of one firm on the real back end, each with the offer's detail actions open: a
// salesperson asks a manager for a larger discount, the manager fulfils it by editing the price
// (the PDF is rebuilt and archived once, without the viewer), and a second request is rejected
// with a reason that the salesperson then sees. The archive callable is stood in for by one that
// records its calls, as the deliverables tests do.

#include "common/inputs/app_text_area.h"
#include "cloud/functions/secret_box.h"
#include "common/pdf/local_pdf_file_service.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/backend/offer_archive_email_functions.h"
#include "features/offers/domain/offer_date_text.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "features/offers/pages/offer_detail/offer_detail_page_loader.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/services/discount_request_edit_follow_ups.h"
#include "features/offers/utils/offer_deliverables_policy.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/features/offers/ui/offer_detail_action_host_stub.h"
#include "ui/shell/app_shell_controller.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace offers {
namespace {

using testsupport::waitUntil;

// Expected texts are looked up by key in the language in use, which SetUp sets to English.
QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// Runs the discount actions against the firm's documents in the fixture's back end, with one
// window shared by both users. openAs switches between them by signing out, dropping the old page
// and pushing a new one, so what one user did reaches the other through the store and not through
// a shared page.
class OfferDetailDiscountFlowTest : public OffersBackendFixture {
protected:
    void SetUp() override
    {
        // Must come first: the firm, the store and the function registry used further down belong
        // to the base fixture.
        OffersBackendFixture::SetUp();
        ASSERT_TRUE(pdfDir_.isValid());
        previousLanguage_ = LabelTranslation::currentLanguage();
        // Sends the PDF files that the actions write to a temporary directory, so that a test run
        // leaves nothing in the user's own folders. TearDown hands back empty paths.
        common::LocalPdfFileService::setDirectoriesForTesting(pdfDir_.filePath(QStringLiteral("tmp")),
                                                              pdfDir_.filePath(QStringLiteral("downloads")));
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        OffersListController::resetInstanceForTesting();
        CreateOfferController::setHooks({});
        // Ties the saving of an edited price to the discount request it answers. It is
        // process-wide, and TearDown clears the follow-ups again.
        DiscountRequestEditFollowUps::install();
        // Keeps the id of the new user. It is later the expected assignee of the request and part
        // of the name of the manager's entry in the create sheet.
        manager = addStaff(firmA, QStringLiteral("manager@a.test"), {{"isManager", true}, {"name", "Mira Manager"}});
        cloud::BackEndRegistry backEnd = core->backEnd();
        // Registers the feature's own functions first. The recording callable below takes the same
        // name afterwards, so it is the one that answers the archive calls; in the other order the
        // recorder would be the one replaced.
        OfferArchiveEmailFunctions::registerIn(backEnd);
        // Captures the fixture to fill its two lists, so it may only run while the fixture lives.
        core->functionRegistry()->registerCallable(
            OfferArchiveEmailFunctions::kSendOfferArchiveEmail,
            [this](cloud::CallableRequest request) -> QCoro::Task<cloud::MapValue> {
                const QString offerId = request.data.at(QStringLiteral("offerId")).toString();
                archivedOfferIds_ << offerId;
                // What the user had been told when the archive went out.
                toastsAtArchive_ << currentToastText();
                // Stamped as the back end stamps it: the only writer of the field.
                cloud::MapValue stamp;
                stamp[QStringLiteral("archiveEmailSentAt")] = OfferDateText::format(kSentAt);
                // The stamp is in the store before the answer goes out, and both carry the same
                // time, so a page ends with the same value whether it takes it from the reply or
                // reads the offer again.
                co_await request.store.doc(offerPath(firmA, offerId)).update(stamp);
                co_return cloud::MapValue{{QStringLiteral("status"), QStringLiteral("sent")},
                                          {QStringLiteral("archiveEmailSentAt"), OfferDateText::format(kSentAt)}};
            });
        // The firm's archive mail settings, switched on and with one recipient. The password is
        // not among them: it goes sealed into a document of its own.
        succeed(store->doc(QStringLiteral("companies/%1/offer_archive_config/settings").arg(firmA))
                    .set(cloud::MapValue{
                        {QStringLiteral("enabled"), true},
                        {QStringLiteral("smtpHost"), QStringLiteral("mail.example.test")},
                        {QStringLiteral("smtpPort"), 465},
                        {QStringLiteral("smtpUsername"), QStringLiteral("archive")},
                        {QStringLiteral("fromEmail"), QStringLiteral("offers@example.test")},
                        {QStringLiteral("useSsl"), true},
                        {QStringLiteral("recipientEmails"), cloud::ArrayValue{QStringLiteral("archive@example.test")}},
                    }));
        // Sealed with the key file that lies beside this fixture's database, so the back end
        // running on the same database can open it.
        succeed(store->doc(QStringLiteral("companies/%1/offer_archive_secrets/settings").arg(firmA))
                    .set({{"smtpPasswordSealed", cloud::SecretBox(cloud::SecretBox::keyFileBeside(settings.databasePath)).seal(QStringLiteral("smtp-pass"))}}));
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offers")), QSize(1100, 900));
    }
    void TearDown() override
    {
        // Pages go before the controllers, the settings and the signed-in client they work with.
        window_.reset();
        QCoreApplication::processEvents();
        EditOfferController::setFollowUps(nullptr);
        CreateOfferController::setHooks({});
        OffersListController::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppShellController::resetForTesting();
        AppSettings::resetInstanceForTesting();
        common::LocalPdfFileService::setDirectoriesForTesting(QString(), QString());
        LabelTranslation::setCurrentLanguage(previousLanguage_);
        // Last, because the steps above still take down parts that were built on the base
        // fixture's back end.
        OffersBackendFixture::TearDown();
    }

    // One user's client: signed in, with the offer's detail actions open on a page whose
    // discount-request state is read the way the detail page reads it.
    OfferDetailActionHostStub *openAs(const QString &email, const QString &uid, const Offer &shown)
    {
        // A test calls openAs several times, so the user of the call before may still be signed
        // in.
        if (controller().currentUser())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        // The function returns a value, where the fatal ASSERT macros cannot be used, so a failed
        // sign-in is reported and the function carries on.
        EXPECT_TRUE(controller().currentUser().has_value());
        // Takes the previous user's page off the stack. A pointer returned by an earlier call
        // should not be used after this; the tests assign the new one in its place.
        if (window_->navigator->routes().size() > 1)
            window_->navigator->maybePop();
        EXPECT_TRUE(waitUntil([&] { return window_->navigator->routes().size() == 1; }));
        auto *host = new OfferDetailActionHostStub(shown);
        host->user = userOf(firmA, uid);
        // Captures nothing and works on the page it is handed, so the coroutine does not depend on
        // the lambda object after it suspends. The page itself must outlive the load, because its
        // fields are written afterwards.
        host->onReloadDiscountState = [](OfferDetailActionHostStub &page) -> QCoro::Task<void> {
            const OfferDetailDiscountLoadResult state =
                co_await OfferDetailPageLoader::loadDiscountRequestState(page.offer().id);
            page.pending = state.pendingRequest;
            page.history = state.history;
        };
        window_->navigator->push(new AppPageRoute([host] { return host; }), false);
        // Loads the state before returning, so callers can look at pending and history straight
        // away without waiting.
        succeed(host->reloadDiscountRequestState());
        return host;
    }

    // Like the lookup below, this sees the topmost route and nothing under it.
    QWidget *top() const { return window_->navigator->topRoute()->widget(); }
    template <class T = QAbstractButton>
    T *onTop(const QString &name) const
    {
        return top() ? top()->findChild<T *>(name) : nullptr;
    }

    // The salesperson asks the manager through the create sheet.
    void requestDiscount(OfferDetailActionHostStub *host, const QString &reason)
    {
        // A failed ASSERT in here ends this helper but not the test that called it.
        DetachedTask::start(OfferDetailPageActions::createDiscountRequest(*host));
        const QString option = QStringLiteral("discountRequestManagerOption_") + manager;
        ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(option) != nullptr; }));
        // The option is looked up as a plain widget, which has no click(), so a real mouse click
        // is sent to it.
        QTest::mouseClick(onTop<QWidget>(option), Qt::LeftButton);
        onTop<AppTextArea>(QStringLiteral("discountRequestReasonField"))->editor()->setPlainText(reason);
        // The button is not enabled from the start: the form needs its input first, and the click
        // below would do nothing on a disabled button.
        ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("discountRequestSubmitButton"))->isEnabled(); }));
        onTop(QStringLiteral("discountRequestSubmitButton"))->click();
        // The request shows up on the page through the reload after it was created, so this also
        // proves that it can be read back from the store.
        ASSERT_TRUE(waitUntil([&] { return host->pending.has_value(); }));
        EXPECT_EQ(currentToastText(), tr("discount_request_created_success"));
    }

    // Reads the request from the store and not from a page, so the checks see what was saved even
    // when a page shows something older.
    cloud::MapValue storedRequest(const QString &id)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(firmA, id))
                           .get())
            .data();
    }

    // A fixed time, so the stamp on the offer can be compared for equality and not merely for
    // being there.
    static inline const QDateTime kSentAt{QDate(2026, 3, 4), QTime(9, 30)};
    QTemporaryDir pdfDir_;
    QString previousLanguage_;
    QString manager;
    // One entry for each call of the archive function. The list of toasts beside it grows in step,
    // so equal positions belong to the same call.
    QStringList archivedOfferIds_;
    QStringList toastsAtArchive_;
    std::unique_ptr<NavigatorWindow> window_;
};

// Takes one offer through two requests, switching between the salesperson and the manager. The
// first is completed by a price edit, which saves the offer, closes the request and archives the
// PDF; the second is rejected. Between them an outdated screen tries to cancel the request that is
// already answered.
TEST_F(OfferDetailDiscountFlowTest, TheManagerFulfilsOneRequestByEditingThePriceAndRejectsTheNext)
{
    const Offer original = offer(QStringLiteral("o1"), 0x190000001, 10, quoter);
    seed(firmA, original);

    // The salesperson asks.
    OfferDetailActionHostStub *sales = openAs(QStringLiteral("quoter@a.test"), quoter, original);
    requestDiscount(sales, QStringLiteral("Repeat customer, three tanks this year"));
    // A copy, because the next openAs drops the page it came from. It is used again further down
    // to recreate the outdated screen.
    const DiscountRequest first = *sales->pending;
    EXPECT_EQ(first.assignedManagerUserId, manager);
    EXPECT_TRUE(first.requestedFromExistingOfferDetail);

    // The manager's client sees it pending and fulfils it by editing the price.
    OfferDetailActionHostStub *boss = openAs(QStringLiteral("manager@a.test"), manager, original);
    // Already loaded by openAs from the store, under the manager's own sign-in.
    ASSERT_TRUE(boss->pending.has_value());
    EXPECT_EQ(boss->pending->id, first.id);
    DetachedTask::start(OfferDetailPageActions::fulfilDiscountRequest(*boss));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PriceAdjustmentPage *>(top()) != nullptr; }));
    auto *pricePage = qobject_cast<PriceAdjustmentPage *>(top());
    // Sets the discount on the page's state and not through the input field; the confirm button
    // then saves whatever the state holds.
    pricePage->state()->setDiscountPercent(7);
    ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("price_adjustment_confirm_button")) != nullptr; }));
    onTop(QStringLiteral("price_adjustment_confirm_button"))->click();
    // The flag covers the whole action and not just the open price page: the checks below expect
    // the save, the answered request and the archive to be finished by now.
    ASSERT_TRUE(waitUntil([&] { return !boss->editingPricing; }));

    // Read back from the store, so the comparison with the page further down shows that the page
    // holds what was saved and not merely what was typed.
    const Offer saved = Offer::fromDocument(valueOf(store->doc(offerPath(firmA, original.id)).get()));
    EXPECT_NE(saved.priceInclVat, original.priceInclVat);
    EXPECT_EQ(saved.discountPercent, 7);
    EXPECT_EQ(boss->offer().priceInclVat, saved.priceInclVat);
    EXPECT_EQ(storedRequest(first.id).at(QStringLiteral("status")).toString(), QStringLiteral("completed"));
    EXPECT_FALSE(boss->pending.has_value()) << "the banner goes with the reload";
    // The PDF was rebuilt and archived once, after the success message, without the viewer.
    EXPECT_EQ(archivedOfferIds_, QStringList{original.id});
    // The toast was noted at the moment of the archive call. One entry with the success text
    // therefore proves both the order, message first and archive second, and that there was a
    // single call.
    EXPECT_EQ(toastsAtArchive_, QStringList{tr("discount_request_completed_success")});
    // Searches the whole navigator and not just the top, so a viewer left under another page would
    // be found too.
    EXPECT_EQ(window_->navigator->findChild<PdfViewerScreen *>(), nullptr);
    EXPECT_EQ(boss->offer().archiveEmailSentAt, kSentAt);

    // The salesperson's screen still showed the request when the answer came: cancelling it
    // now ends in the stale-state warning, and the answer stands.
    sales = openAs(QStringLiteral("quoter@a.test"), quoter, saved);
    // Put back by hand, since openAs has just loaded the state and found no open request. This
    // brings back the screen as it was before the manager answered.
    sales->pending = first;
    DetachedTask::start(OfferDetailPageActions::cancelDiscountRequest(*sales));
    ASSERT_TRUE(waitUntil([&] { return !sales->discountActionRunning; }));
    EXPECT_EQ(currentToastText(), tr("discount_request_stale_state"));
    // The warning comes with a reload, so the outdated request disappears from the page as well.
    EXPECT_FALSE(sales->pending.has_value());
    EXPECT_EQ(storedRequest(first.id).at(QStringLiteral("status")).toString(), QStringLiteral("completed"));

    // A second request is rejected with a reason, and the salesperson sees it.
    requestDiscount(sales, QStringLiteral("Competitor quoted lower"));
    // Kept as a copy before the next openAs replaces this page.
    const QString secondId = sales->pending->id;
    boss = openAs(QStringLiteral("manager@a.test"), manager, saved);
    ASSERT_TRUE(boss->pending.has_value());
    DetachedTask::start(OfferDetailPageActions::rejectDiscountRequest(*boss));
    ASSERT_TRUE(waitUntil([&] { return onTop<AppTextArea>(QStringLiteral("discountRequestRejectReasonField")) != nullptr; }));
    // The spaces around the text are deliberate: the reason must arrive trimmed, as the check on
    // the salesperson's side shows.
    onTop<AppTextArea>(QStringLiteral("discountRequestRejectReasonField"))->editor()->setPlainText(QStringLiteral("  Below our floor  "));
    onTop(QStringLiteral("discountRequestRejectSubmitButton"))->click();
    // Both parts are needed: the request leaves the page through a reload, and the action must
    // have ended before its toast is read.
    ASSERT_TRUE(waitUntil([&] { return !boss->discountActionRunning && !boss->pending; }));
    EXPECT_EQ(currentToastText(), tr("discount_request_rejected_success"));

    sales = openAs(QStringLiteral("quoter@a.test"), quoter, saved);
    EXPECT_FALSE(sales->pending.has_value());
    // Fatal, because first() on an empty list is not allowed and the checks below rely on it.
    ASSERT_FALSE(sales->history.isEmpty());
    // The request answered last stands at the front of the history, ahead of the one completed by
    // the price edit.
    EXPECT_EQ(sales->history.first().id, secondId);
    EXPECT_EQ(sales->history.first().status, DiscountRequestStatus::rejected);
    EXPECT_EQ(sales->history.first().rejectionReason, QStringLiteral("Below our floor"));
    // The one entry is still the one from the price edit.
    EXPECT_EQ(archivedOfferIds_.size(), 1) << "a rejection sends nothing";
}

// The PDF shortcut: the viewer opens, the archive goes out once and the page keeps the stamped
// offer; opening it again sends nothing.
TEST_F(OfferDetailDiscountFlowTest, OpeningThePdfArchivesTheOfferOnce)
{
    const Offer original = offer(QStringLiteral("o2"), 0x190000002, 11, quoter);
    seed(firmA, original);
    OfferDetailActionHostStub *page = openAs(QStringLiteral("quoter@a.test"), quoter, original);
    // The first round finds an offer without a stamp and archives it. The second finds the stamp
    // that the first one left on the page and sends nothing.
    for (int opening = 1; opening <= 2; ++opening) {
        DetachedTask::start(OfferDetailPageActions::openPdf(*page));
        // The viewer may be on top before the action has ended, so the flag is awaited too; only
        // then is the stamp on the page sure to be there.
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<PdfViewerScreen *>(top()) != nullptr && !page->openingPdf; }))
            << opening;
        EXPECT_EQ(page->offer().archiveEmailSentAt, kSentAt) << opening;
        window_->navigator->maybePop();
        // The page must be on top again before the next round, or that round's wait could be met
        // by the viewer from this one.
        ASSERT_TRUE(waitUntil([&] { return top() == page; }));
    }
    // Two openings, one entry: the stamp kept on the page is what holds the second one back.
    EXPECT_EQ(archivedOfferIds_, QStringList{original.id});
}

} // namespace
} // namespace offers
