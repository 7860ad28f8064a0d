/*
 * Drives the announcements page in a window against the fixture's back end: what staff and
 * managers see, when Send is allowed, how the cooldown runs and how a send ends. A test signs in,
 * opens the page and then acts through the compose controller, the form's widgets or pressSend,
 * with announcements stored before or after opening as the case needs. Data from the back end
 * reaches the page asynchronously, so those checks poll with waitUntil. The cooldown tests install
 * a ManualClock before opening the page and move time by advancing it and calling refreshClock.
 */
#include "ui/theme/vyrel_theme_scope.h"
#include "core/utils/firm_time.h"
#include "common/dashboard/dashboard_list_row_chip.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/widgets/app_loading_primary_button.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/backend/announcement_delivery_functions.h"
#include "features/announcements/services/announcement_service.h"
#include "features/announcements/widgets/announcement_compose_form.h"
#include "features/announcements/widgets/announcement_list_row.h"
#include "features/announcements/widgets/announcement_send_cooldown_banner.h"
#include "features/announcements/widgets/announcement_push_preview_card.h"
#include "features/announcements/widgets/announcement_user_picker.h"
#include "features/announcements/widgets/announcements_admin_history_list.h"
#include "features/announcements/widgets/announcements_user_inbox_list.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/announcements/ui/announcements_ui_fixture.h"
#include "ui/theme/app_ui_color_constants.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace announcements_tests;

namespace {

// Adds helpers that read a list the way a user sees it, top to bottom and without hidden rows.
class AnnouncementsPageTest : public AnnouncementsUiFixture {
protected:
    // The list must be an ancestor of its rows, as mapTo requires. The returned pointers belong to
    // the list, so call this again after anything that may rebuild it.
    static QList<AnnouncementListRow *> rows(QWidget *list)
    {
        QList<AnnouncementListRow *> found = list->findChildren<AnnouncementListRow *>();
        // findChildren also returns hidden rows. Visibility is asked relative to the window, so
        // the answer does not depend on whether the window itself is shown.
        found.erase(std::remove_if(found.begin(), found.end(), [](QWidget *w) { return !w->isVisibleTo(w->window()); }),
                    found.end());
        // findChildren follows the object tree, not the layout, so the rows are ordered by their
        // vertical position within the list.
        std::sort(found.begin(), found.end(), [list](QWidget *a, QWidget *b) {
            return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
        });
        return found;
    }
    // Replaces the message as a paste over the whole text does.
    static void pasteBody(AnnouncementComposeForm *form, const QString &text)
    {
        // Inserting over a selection replaces it in one edit, so the form gets the whole text at
        // once and not key by key.
        form->bodyField()->editor()->selectAll();
        form->bodyField()->editor()->insertPlainText(text);
    }
    static QStringList titles(QWidget *list)
    {
        QStringList out;
        for (AnnouncementListRow *row : rows(list))
            out << row->options().title;
        return out;
    }
};

} // namespace

TEST_F(AnnouncementsPageTest, StaffSeesOnlyDeliveredAnnouncementsListingThemWithUnreadMarkers)
{
    // Four announcements, of which the clerk may see two: "older" and "newer" are addressed to the
    // clerk and were sent, one of them only partially. "failed" is addressed to the clerk but was
    // not delivered, and "others" was delivered to somebody else.
    storeAnnouncement({.id = "older", .title = "Older", .recipients = {clerk, other}, .createdAtMs = minutesAgoMs(90),
                       .sentAtMs = minutesAgoMs(89)});
    storeAnnouncement({.id = "newer", .title = "Newer", .status = "partial", .recipients = {clerk},
                       .createdAtMs = minutesAgoMs(30), .sentAtMs = minutesAgoMs(29)});
    storeAnnouncement({.id = "failed", .title = "Failed", .status = "failed", .recipients = {clerk},
                       .createdAtMs = minutesAgoMs(20)});
    storeAnnouncement({.id = "others", .title = "Not for the clerk", .recipients = {other},
                       .createdAtMs = minutesAgoMs(10), .sentAtMs = minutesAgoMs(9)});
    // A receipt written before the page opens makes "older" count as read from the start, leaving
    // "newer" as the only unread row.
    succeed(store->doc(receiptPath(clerk, "older")).set({{QStringLiteral("announcementId"), QStringLiteral("older")}}));
    signIn(QStringLiteral("clerk@firm.test"));

    AnnouncementsPage *page = openAnnouncements();
    // Staff get the inbox alone; the compose form and the history do not exist for them, rather
    // than being hidden.
    EXPECT_EQ(page->composeForm(), nullptr);
    EXPECT_EQ(page->historyList(), nullptr);
    AnnouncementsUserInboxList *inbox = page->inboxList();
    ASSERT_NE(inbox, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return titles(inbox) == QStringList({"Newer", "Older"}); }))
        << titles(inbox).join(", ").toStdString();
    // The marker is waited for separately, because the rows being present does not prove that the
    // receipts have been applied. Index 1 exists, since the wait above saw two titles.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !rows(inbox).at(1)->showsUnreadMarker(); }));
    QList<AnnouncementListRow *> shown = rows(inbox);
    EXPECT_TRUE(shown.at(0)->showsUnreadMarker());
    // Status and audience belong to the manager's history and must not show in an inbox row.
    EXPECT_FALSE(shown.at(0)->showsStatusChip());
    EXPECT_FALSE(shown.at(0)->options().targetingSummary.has_value());

    // Opening the unread one writes the receipt; the marker goes without reloading the page.
    shown.at(0)->activate();
    // This lookup mainly gives the pointer its type and may find nothing yet; the wait below
    // repeats it until the detail page exists.
    auto *detail = window->find<AnnouncementDetailPage>();
    ASSERT_TRUE(testsupport::waitUntil([&] { return (detail = window->find<AnnouncementDetailPage>()) != nullptr; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiptExists(clerk, "newer"); }));
    // The rows are fetched again on each poll and their number is checked first, so no pointer
    // from before the update is used and index 0 is valid.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const QList<AnnouncementListRow *> now = rows(inbox);
        return now.size() == 2 && !now.at(0)->showsUnreadMarker();
    }));
}

TEST_F(AnnouncementsPageTest, ManagerSeesTheWholeHistoryWithStatusAndAudience)
{
    // Created 60 minutes ago against 30 for the next one, so the expected order, newest first, is
    // the reverse of the order of storing.
    storeAnnouncement({.id = "a", .title = "Delivered", .recipients = {clerk, other}, .createdAtMs = minutesAgoMs(60),
                       .sentAtMs = minutesAgoMs(59)});
    // Four users were chosen but nobody was resolved, as for a send refused before delivery. The
    // two halves of the summary thus come from different fields: 4 from userIds in the targeting
    // and 0 from the stored recipient count.
    storeAnnouncement({.id = "b", .title = "Refused", .status = "failed", .recipients = {}, .createdAtMs = minutesAgoMs(30),
                       .targeting = {{QStringLiteral("mode"), QStringLiteral("users")},
                                     {QStringLiteral("userIds"), cloud::ArrayValue{clerk, other, owner, manager}},
                                     {QStringLiteral("permissions"), nullptr}},
                       .failureReason = QStringLiteral("send_interval_not_elapsed")});
    signIn(QStringLiteral("manager@firm.test"));

    AnnouncementsPage *page = openAnnouncements();
    ASSERT_NE(page->composeForm(), nullptr);
    EXPECT_EQ(page->inboxList(), nullptr);
    AnnouncementsAdminHistoryList *history = page->historyList();
    // The refused announcement is listed too; the clerk's inbox in the test above leaves a failed
    // one out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return titles(history) == QStringList({"Refused", "Delivered"}); }));
    const QList<AnnouncementListRow *> shown = rows(history);
    EXPECT_TRUE(shown.at(0)->showsStatusChip());
    EXPECT_EQ(shown.at(0)->options().status, AnnouncementSendStatus::failed);
    EXPECT_EQ(shown.at(0)->options().targetingSummary, QStringLiteral("4 users selected · 0 recipients"));
    EXPECT_EQ(shown.at(1)->options().targetingSummary, QStringLiteral("All users · 2 recipients"));
    // The manager is not a recipient of this announcement and has no receipt for it, yet the
    // history shows no unread marker.
    EXPECT_FALSE(shown.at(1)->showsUnreadMarker());
    // The row shows the sending time, 59 minutes ago, and not the creation time one minute
    // earlier. It is converted to the firm's time before comparing, as the row does not use the
    // computer's zone.
    EXPECT_TRUE(shown.at(1)->options().dateText.endsWith(
        core::FirmTime::of(QDateTime::fromMSecsSinceEpoch(minutesAgoMs(59))).toString(QStringLiteral("HH:mm"))));
}

TEST_F(AnnouncementsPageTest, FormLimitsCountersAndSendReadiness)
{
    signIn(QStringLiteral("manager@firm.test"));
    AnnouncementsPage *page = openAnnouncements();
    AnnouncementComposeForm *form = page->composeForm();
    ASSERT_NE(form, nullptr);
    // An untouched form has neither title nor message, so there is nothing to send yet.
    EXPECT_FALSE(form->sendEnabled());

    // The title field takes 50 characters and no more.
    form->titleField()->editor()->setFocus();
    // Real key events are used so that the field's own limit is at work: of 60 typed characters
    // the last 10 are refused, and the counter stops at 0 instead of going negative.
    QTest::keyClicks(form->titleField()->editor(), QString(60, QLatin1Char('T')));
    EXPECT_EQ(page->compose().title().size(), 50);
    EXPECT_EQ(form->titleCounter()->text(), QStringLiteral("Title: 0 characters remaining"));

    // A pasted body of 600 characters is kept, counted below zero in the error colour, and
    // blocks Send.
    pasteBody(form, QString(600, QLatin1Char('b')));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->compose().body().size() == 600; }));
    // The message limit is 500, so 600 characters leave 500 - 600 = -100. Unlike the title, the
    // message is not cut, and the user can see how much has to go.
    EXPECT_EQ(form->bodyCounter()->text(), QStringLiteral("Message: -100 characters remaining"));
    EXPECT_EQ(form->bodyCounter()->palette().color(QPalette::WindowText), AppUiColorConstants::inputError());
    EXPECT_FALSE(form->sendEnabled());
    // The button is checked next to sendEnabled, so that the form's answer and what can be clicked
    // agree.
    EXPECT_FALSE(form->sendButton()->isEnabled());

    // Three spaces use up three characters (500 - 3 = 497) but do not count as a message, so Send
    // stays blocked although the length is within the limit.
    pasteBody(form, QStringLiteral("   "));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->compose().body() == QStringLiteral("   "); }));
    EXPECT_EQ(form->bodyCounter()->text(), QStringLiteral("Message: 497 characters remaining"));
    EXPECT_FALSE(form->sendEnabled());

    pasteBody(form, QStringLiteral("Stock count on Friday."));
    ASSERT_TRUE(testsupport::waitUntil([&] { return form->sendEnabled(); }));
    EXPECT_TRUE(form->sendButton()->isEnabled());
    // The preview puts the sender's name before the message; the name is the one the fixture gives
    // the manager in SetUp.
    EXPECT_EQ(form->previewCard()->bodyText(), QStringLiteral("Mert Yılmaz: Stock count on Friday."));

    // Users mode needs a choice; the picker offers everyone but the sender.
    page->compose().setTargetingMode(AnnouncementTargetingMode::users);
    // Title and message are still valid here, so only the missing choice of users can block Send.
    EXPECT_FALSE(form->sendEnabled());
    auto *picker = form->findChild<AnnouncementUserPicker *>();
    ASSERT_NE(picker, nullptr);
    // Picker rows are found by an object name ending in the user id, so a null result means the
    // signed-in manager is not offered.
    EXPECT_EQ(picker->findChild<QWidget *>(QStringLiteral("announcementUserRow_") + manager), nullptr);
    auto *clerkRow = picker->findChild<QAbstractButton *>(QStringLiteral("announcementUserRow_") + clerk);
    ASSERT_NE(clerkRow, nullptr);
    clerkRow->click();
    EXPECT_EQ(page->compose().selectedUserIds(), QStringList{clerk});
    EXPECT_TRUE(testsupport::waitUntil([&] { return form->sendEnabled(); }));

    // Every text of the form is set in the theme's typeface, none in whatever the system offers.
    page->compose().setTargetingMode(AnnouncementTargetingMode::permissions);
    // Offending labels are collected by name and font family, so one failure message lists them
    // together instead of stopping at the first.
    QStringList fallbacks;
    for (const QLabel *label : form->findChildren<QLabel *>()) {
        // Labels without text are skipped, as their font is not seen. The typeface is read from
        // step 4 of the current theme and only the family is compared, so sizes and weights may
        // differ.
        if (!label->text().isEmpty() && label->font().family() != VyrelThemeScope::current().typography.step(4).font().family())
            fallbacks << label->objectName() + QStringLiteral(" (") + label->font().family() + QLatin1Char(')');
    }
    EXPECT_TRUE(fallbacks.isEmpty()) << fallbacks.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AnnouncementsPageTest, CooldownCountsDownWithThePageClockAndThenLetsSendAgain)
{
    signIn(QStringLiteral("manager@firm.test"));
    auto clock = std::make_shared<ManualClock>();
    // Installed before the page opens, so the page runs on the driven clock from the start. The
    // fixture's TearDown removes it.
    AppClock::setInstanceForTesting(clock);
    AnnouncementsPage *page = openAnnouncements();
    // Stored after opening, because the time is counted back from the page's own clock. 4.5
    // minutes are 270 seconds, which leaves 300 - 270 = 30 seconds of the five-minute cooldown.
    storeAnnouncement({.id = "recent", .recipients = {clerk}, .createdAtMs = minutesBeforeMs(page, 4.5), .sentAtMs = minutesBeforeMs(page, 4.5)});
    AnnouncementComposeForm *form = page->composeForm();
    ASSERT_TRUE(testsupport::waitUntil([&] { return form->cooldownBanner() != nullptr; }));
    EXPECT_EQ(form->cooldownBanner()->text(), QStringLiteral("You can send another announcement in 0:30."));
    // With a title and a message filled in, the cooldown is the only thing left that can block
    // Send.
    page->compose().setTitle(QStringLiteral("Next"));
    page->compose().setBody(QStringLiteral("Next one."));
    EXPECT_FALSE(form->sendEnabled());

    clock->advance(std::chrono::seconds(29));
    // The test asks for the refresh itself, so the banner can be read right away without waiting
    // for a timer.
    page->refreshClock();
    EXPECT_EQ(form->cooldownBanner()->text(), QStringLiteral("You can send another announcement in 0:01."));
    EXPECT_FALSE(form->sendEnabled());

    // The 30th second brings the age to exactly 300 seconds. The cooldown is over at that point,
    // not one second later, and the banner is removed rather than left at 0:00.
    clock->advance(std::chrono::seconds(1));
    page->refreshClock();
    EXPECT_EQ(form->cooldownBanner(), nullptr);
    EXPECT_TRUE(form->sendEnabled());
}

// The cooldown follows the back end's clock and never lasts longer than its five minutes: not
// when this computer's clock is years behind the back end's, and not for an announcement dated a
// day ahead (written by a computer whose clock ran ahead, before the back end stamped them).
TEST_F(AnnouncementsPageTest, AComposeFormIsNotBlockedByAnAnnouncementFromAnotherClock)
{
    signIn(QStringLiteral("manager@firm.test"));
    // The driven clock starts years before the back end's.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    // 86'400'000 is the number of milliseconds in a day, so this requires the driven clock to be
    // more than a year behind. Without that gap the test would not tell the two clocks apart.
    ASSERT_LT(clock->nowMicroseconds() / 1000, QDateTime::currentMSecsSinceEpoch() - 86'400'000LL * 365);
    AnnouncementsPage *page = openAnnouncements();
    AnnouncementComposeForm *form = page->composeForm();
    page->compose().setTitle(QStringLiteral("Next"));
    page->compose().setBody(QStringLiteral("Next one."));
    // The form must be ready before any announcement exists, so that the later blocks can only
    // come from the cooldown.
    ASSERT_TRUE(form->sendEnabled());
    // The banner does not exist while no cooldown runs, so it is checked for null before its text
    // is read.
    const auto waitFor = [&](const QString &text) {
        return testsupport::waitUntil([&] { return form->cooldownBanner() && form->cooldownBanner()->text() == text; });
    };
    // Advancing the clock changes nothing on screen until the page refreshes, so the two steps are
    // kept together.
    const auto pass = [&](std::chrono::seconds seconds) {
        clock->advance(seconds);
        page->refreshClock();
    };

    const CompanyAnnouncement record(QStringLiteral("now"), QStringLiteral("Now"), QStringLiteral("Body"), manager, QStringLiteral("Mert"),
                                     std::nullopt, AnnouncementTargeting::users({clerk}));
    // This goes through the service the application uses and not storeAnnouncement, so the test
    // does not choose the creation time itself.
    succeed(AnnouncementService::instance().createAnnouncement(record));
    ASSERT_TRUE(waitFor(QStringLiteral("You can send another announcement in 5:00.")));
    EXPECT_FALSE(form->sendEnabled());
    // The full 300 seconds pass on the driven clock alone; the wait ends although that clock still
    // lies years behind.
    pass(std::chrono::seconds(300));
    EXPECT_EQ(form->cooldownBanner(), nullptr);
    EXPECT_TRUE(form->sendEnabled());

    // Negative minutes put the creation time ahead: 24 * 60 = 1440 minutes after the page's now.
    // Uncapped, the cooldown would last 1445 minutes; the banner must start at 5:00 instead.
    storeAnnouncement({.id = "ahead", .recipients = {clerk}, .createdAtMs = minutesBeforeMs(page, -24 * 60)});
    ASSERT_TRUE(waitFor(QStringLiteral("You can send another announcement in 5:00.")));
    // The capped cooldown has to run down as well. If it were cut to five minutes afresh at each
    // refresh, the banner would still read 5:00 here and not 0:01.
    pass(std::chrono::seconds(299));
    EXPECT_EQ(form->cooldownBanner()->text(), QStringLiteral("You can send another announcement in 0:01."));
    EXPECT_FALSE(form->sendEnabled());
    pass(std::chrono::seconds(1));
    EXPECT_EQ(form->cooldownBanner(), nullptr);
    EXPECT_TRUE(form->sendEnabled());
}

TEST_F(AnnouncementsPageTest, SendWithAnAudienceOfNobodyStopsBeforeAsking)
{
    signIn(QStringLiteral("manager@firm.test"));
    AnnouncementsPage *page = openAnnouncements();
    page->compose().setTitle(QStringLiteral("Approvals"));
    page->compose().setBody(QStringLiteral("Only approvers."));
    // Nobody in the firm may approve orders.
    page->compose().setTargetingMode(AnnouncementTargetingMode::permissions);
    page->compose().togglePermission(QStringLiteral("approveOrders"));
    // Send is allowed because a permission was chosen; that nobody holds it only comes out after
    // pressing Send.
    ASSERT_TRUE(page->composeForm()->sendEnabled());

    page->pressSend();
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return currentToastText() == QStringLiteral("The selected audience has no recipients."); }));
    EXPECT_FALSE(page->isSending());
    // The message alone does not prove that nothing was written, so the firm's collection is
    // checked to be empty as well.
    EXPECT_EQ(count(QStringLiteral("companies/%1/announcements").arg(firm)), 0);
}

TEST_F(AnnouncementsPageTest, ManagerSendsToOneUserAndHearsTheBackEndsVerdict)
{
    // Delivery runs as a back-end trigger. It has to be registered before the send, otherwise the
    // new announcement would have no one to process it and no verdict would come.
    AnnouncementDeliveryFunctions::registerIn(*core->triggerRegistry());
    signIn(QStringLiteral("manager@firm.test"));
    AnnouncementsPage *page = openAnnouncements();
    // The spaces around the title are deliberate; the history at the end must show it trimmed.
    page->compose().setTitle(QStringLiteral("  Stock count  "));
    page->compose().setBody(QStringLiteral("Friday before noon."));
    page->compose().setTargetingMode(AnnouncementTargetingMode::users);
    page->compose().toggleUser(clerk);

    page->pressSend();
    QLabel *question = nullptr;
    // The lookup is stored from inside the wait, and the assertion ends the test if the question
    // did not appear, so the pointer is valid below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (question = window->find<QLabel>(QStringLiteral("confirmMessage"))); }));
    EXPECT_EQ(question->text(), QStringLiteral("The announcement will be sent to about 1 user. Continue?"));
    window->find<QAbstractButton>(QStringLiteral("confirmButton"))->click();

    ASSERT_TRUE(testsupport::waitUntil([] { return currentToastText() == QStringLiteral("Announcement sent to 1 device."); }))
        << currentToastText().toStdString();
    EXPECT_FALSE(page->isSending());
    // A successful send clears the form and puts the audience back from the chosen user to
    // everyone.
    EXPECT_TRUE(page->compose().title().isEmpty());
    EXPECT_EQ(page->compose().targetingMode(), AnnouncementTargetingMode::all);
    AnnouncementsAdminHistoryList *history = page->historyList();
    // The row may appear before delivery has finished, so the wait asks for the status "sent" and
    // not just for one row.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const QList<AnnouncementListRow *> shown = rows(history);
        return shown.size() == 1 && shown.at(0)->options().status == AnnouncementSendStatus::sent;
    }));
    EXPECT_EQ(rows(history).at(0)->options().title, QStringLiteral("Stock count"));
    // The new announcement starts the firm's cooldown on the sender's screen.
    EXPECT_TRUE(testsupport::waitUntil([&] { return page->composeForm()->cooldownBanner() != nullptr; }));
}
