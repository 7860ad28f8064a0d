// The record access sheet on the real back end: the tenant's users come from the user repository
// and Save goes through the access service to the stored offer.

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/pages/record_access/record_access_controller.h"
#include "features/offers/pages/record_access/record_access_manage_body.h"
#include "features/offers/pages/record_access/record_access_revoke_button.h"
#include "features/offers/pages/record_access/record_access_sheet.h"
#include "features/offers/pages/record_access/record_access_sheet_session.h"
#include "features/offers/pages/record_access/record_access_user_picker_body.h"
#include "features/offers/pages/record_access/record_access_user_row.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/record_access_sheet_fixture.h"

#include <QLabel>

using namespace features;
using namespace features::offers;

namespace offers {
namespace {

using testsupport::waitUntil;

// Runs the controller on plain values, without a window or a back end, to pin down the rules that
// the sheet tests below rely on.
TEST(RecordAccessControllerTest, GrantsOnlyEligibleUsersOnceAndRevokesTheFirstOccurrence)
{
    const QList<AppUser> users = {
        AppUser(QStringLiteral("maker"), QStringLiteral("Maker"), QStringLiteral("maker@x.test")).withCreateQuotes(true),
        AppUser(QStringLiteral("seller"), QStringLiteral("Seller"), QStringLiteral("seller@x.test")).withCreateQuotes(true),
        AppUser(QStringLiteral("boss"), QStringLiteral("Boss"), QStringLiteral("boss@x.test")).withIsManager(true),
        AppUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QStringLiteral("clerk@x.test")),
    };
    // The starting list holds two unknown ids, one of them twice, to show that the controller
    // neither drops unknown ids nor merges duplicates.
    RecordAccessController controller(users, RecordAccessTarget::offer, QStringLiteral("maker"),
                                      {QStringLiteral("ghost"), QStringLiteral("x"), QStringLiteral("ghost")});
    // Each id is refused for its own reason: two are blank, "maker" is the creator, "boss" is a
    // manager, "clerk" may not create quotes, "nobody" is not among the users, and "ghost" is
    // unknown and already listed.
    for (const char *refused : {"", "  ", "maker", "boss", "clerk", "nobody", "ghost"})
        controller.grantUser(QString::fromLatin1(refused));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"ghost", "x", "ghost"}));
    EXPECT_EQ(controller.creatorUser()->id(), QStringLiteral("maker"));
    // The id is trimmed before it is matched, so " seller " is stored as "seller" and the second
    // call finds it already granted.
    controller.grantUser(QStringLiteral(" seller "));
    controller.grantUser(QStringLiteral("seller"));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"ghost", "x", "ghost", "seller"}));
    EXPECT_TRUE(controller.eligibleUsers().isEmpty());
    // Only ids that match a known user become users: of the four granted ids, "seller" alone does.
    ASSERT_EQ(controller.grantedUsers().size(), 1);
    // Removes one occurrence per call: {"ghost", "x", "ghost", "seller"} loses its first element
    // and keeps the later "ghost".
    controller.revokeUser(QStringLiteral("ghost"));
    EXPECT_EQ(controller.grantedIds(), (QStringList{"x", "ghost", "seller"}));
}

// Follows a grant from the manage view through the picker to the stored offer. The id without a
// user has no row, yet it must survive the save, or saving would silently shorten the list.
TEST_F(RecordAccessSheetTest, AnUnknownGrantIsHiddenKeptAndSavedBackWithTheAddedUser)
{
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(shownRows(sheet), (QStringList{"Selin Kara / Creator", "Deniz Aksoy / Has access [x]"}));
    EXPECT_FALSE(sheet->manageBody()->showsEmptyText());
    ASSERT_TRUE(sheet->manageBody()->addButton()->isEnabled());

    sheet->manageBody()->addButton()->click();
    EXPECT_EQ(sheet->session()->mode(), RecordAccessSheetMode::pickUser);
    EXPECT_TRUE(sheet->pickerBody()->isVisible());
    const QList<AppEnumPickerOptionItem *> items = sheet->pickerBody()->items();
    // Ece is the only choice left, because the creator and Deniz already have access.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->title(), QStringLiteral("Ece Tan"));
    EXPECT_EQ(items.first()->subtitle(), QStringLiteral("ece@a.test"));
    items.first()->click();

    EXPECT_EQ(sheet->session()->mode(), RecordAccessSheetMode::manage);
    EXPECT_EQ(shownRows(sheet), (QStringList{"Selin Kara / Creator", "Deniz Aksoy / Has access [x]", "Ece Tan / Has access [x]"}));
    // Everyone who could be added has been.
    EXPECT_FALSE(sheet->manageBody()->addButton()->isEnabled());

    sheet->manageBody()->saveButton()->click();
    // The save finishes asynchronously and closes the sheet on success, so the stored list is read
    // only after the future is done.
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    // The new id is appended and the hidden one keeps its place between the two sellers.
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost, seller2}));
    EXPECT_EQ(saved, (QList<QStringList>{{seller1, kGhost, seller2}}));
    EXPECT_EQ(currentToastText(), QStringLiteral("Access list saved."));
}

TEST_F(RecordAccessSheetTest, TheCreatorIsShownAloneAndTheEmptyTextOnlyWhenNobodyCanBeShown)
{
    // Both the creator and the list are handed to config() as present values, so the empty ones in
    // the table are used as they are and do not fall back to the seeded quoter and list.
    struct Case {
        const char *what;
        std::optional<QString> creator;
        QStringList visible;
        QStringList rows;
        bool emptyText;
    };
    const Case cases[] = {
        {"creator, empty list", quoter, {}, {"Selin Kara / Creator"}, false},
        {"unknown creator, only an unknown grant", QStringLiteral("gone"), {kGhost}, {}, true},
        {"no creator, a known grant", QString(), {seller2}, {"Ece Tan / Has access [x]"}, false},
    };
    for (const Case &c : cases) {
        RecordAccessSheet *sheet = open(config(c.visible, c.creator));
        ASSERT_TRUE(sheet) << c.what;
        EXPECT_EQ(shownRows(sheet), c.rows) << c.what;
        EXPECT_EQ(sheet->manageBody()->showsEmptyText(), c.emptyText) << c.what;
        sheet->manageBody()->cancelButton()->click();
        // The old sheet must also be gone from the window, since the next open() searches by type
        // and could otherwise pick up the sheet of the previous case.
        ASSERT_TRUE(waitUntil([&] { return closed_.isFinished() && !window_->find<RecordAccessSheet>(); })) << c.what;
    }
    // Cancelling three times has not called onSaved once.
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, SaveWhileLoadingDoesNothingAndTwoQuickSavesStoreOnce)
{
    // The callback needs the session, but the session is built from the config that holds the
    // callback; the pointer breaks that circle and is set before the first save.
    RecordAccessSheetSession *self = nullptr;
    // Stays empty if the callback never runs during a save, so the comparison with true below also
    // proves that the second press really took place.
    std::optional<bool> secondRefused;
    RecordAccessSheetConfig c = config();
    // Replaces the fixture's callback, which is why it has to append to saved itself.
    c.onSaved = [&](const QStringList &stored) {
        saved << stored;
        // A second press while the first save is still running.
        if (self->isSaving())
            secondRefused = !valueOf(self->save()).has_value();
    };
    RecordAccessSheetSession session(c);
    self = &session;
    // Not loaded yet: nothing is stored.
    EXPECT_FALSE(valueOf(session.save()).has_value());
    // A refused save must not leave the session marked as saving, or the later save could not run.
    EXPECT_FALSE(session.isSaving());
    session.ensureLoaded();
    // Asking again while the first load is under way is allowed and still ends in one usable
    // working list.
    session.ensureLoaded();
    ASSERT_TRUE(waitUntil([&] { return !session.isLoading(); }));
    session.grantUser(seller2);
    EXPECT_EQ(valueOf(session.save()), (QStringList{seller1, kGhost, seller2}));
    EXPECT_EQ(secondRefused, std::optional<bool>(true));
    EXPECT_FALSE(session.isSaving());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost, seller2}));

    // Two presses on the sheet's Save: the list is stored once, even when the write is done
    // before the second press arrives.
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    AppLoadingPrimaryButton *save = sheet->manageBody()->saveButton();
    // Both clicks are sent before the test waits for the sheet to close, so the second one reaches
    // the same sheet.
    save->click();
    save->click();
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    // One entry comes from the session above and one from the two clicks; a second store by the
    // sheet would make it three.
    EXPECT_EQ(saved.size(), 2);
}

// Goes through the dialog twice, first dismissing and then confirming, and finally cancels the
// sheet to show that a confirmed revoke reaches the controller's list but not the stored offer.
TEST_F(RecordAccessSheetTest, RevokingAsksFirstAndOnlyChangesTheWorkingList)
{
    RecordAccessSheet *sheet = open(config());
    ASSERT_TRUE(sheet);
    // Row 0 is the creator, who has no revoke button, so Deniz is at index 1.
    RecordAccessRevokeButton *revoke = sheet->manageBody()->rows().at(1)->revokeButton();
    ASSERT_TRUE(revoke);
    EXPECT_EQ(revoke->accessibleName(), QStringLiteral("Revoke Access"));

    // Dismissed: the user stays.
    revoke->click();
    dialogButton(QStringLiteral("cancelButton"))->click();
    // Waits for the first dialog to disappear, so that the later searches by name can only find
    // the second one.
    ASSERT_TRUE(waitUntil([&] { return !window_->find<QAbstractButton>(QStringLiteral("confirmButton")); }));
    EXPECT_EQ(sheet->session()->controller()->grantedIds(), (QStringList{seller1, kGhost}));

    // Confirmed, with Enter on the focused control: the row goes, the unknown id stays.
    revoke = sheet->manageBody()->rows().at(1)->revokeButton();
    revoke->setFocus();
    QTest::keyClick(revoke, Qt::Key_Return);
    QLabel *message = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (message = window_->find<QLabel>(QStringLiteral("confirmMessage"))) != nullptr; }));
    EXPECT_EQ(message->text(), QStringLiteral("Remove access for Deniz Aksoy?"));
    dialogButton(QStringLiteral("confirmButton"))->click();
    // The list changes some time after the click. Only kGhost remains, which has no row, so the
    // screen shows the creator alone.
    ASSERT_TRUE(waitUntil([&] { return sheet->session()->controller()->grantedIds() == QStringList{kGhost}; }));
    EXPECT_EQ(shownRows(sheet), QStringList{"Selin Kara / Creator"});

    // Cancelling the sheet drops the change.
    ASSERT_TRUE(waitUntil([&] { return !window_->find<QAbstractButton>(QStringLiteral("confirmButton")); }));
    sheet->manageBody()->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return closed_.isFinished(); }));
    EXPECT_EQ(storedList(), (QStringList{seller1, kGhost}));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, AFailedSaveKeepsTheSheetOpenWithTheChanges)
{
    RecordAccessSheetConfig missing = config();
    // No offer has this id, so the write fails, while the users still load and the sheet opens
    // normally.
    missing.recordId = QStringLiteral("no-such-offer");
    RecordAccessSheet *sheet = open(missing);
    ASSERT_TRUE(sheet);
    sheet->session()->grantUser(seller2);
    sheet->manageBody()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->session()->isSaving(); }));
    EXPECT_EQ(currentToastText(), QStringLiteral("The access list could not be saved. Please try again."));
    EXPECT_FALSE(closed_.isFinished());
    // The working list keeps the added seller after the failure, so the user can press Save again
    // without repeating the change.
    EXPECT_EQ(sheet->session()->controller()->grantedIds(), (QStringList{seller1, kGhost, seller2}));
    EXPECT_TRUE(sheet->manageBody()->saveButton()->isEnabled());
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(RecordAccessSheetTest, AFailedLoadStaysLoadingAndReachesTheErrorHandler)
{
    std::exception_ptr reported;
    // The sink is static and writes to a local variable of this test, so it must be removed before
    // the test returns.
    DetachedTask::setUncaughtErrorSink([&](std::exception_ptr error) { reported = error; });
    // Signing out before the session loads makes the fetching of the users fail.
    succeed(controller().signOut());
    RecordAccessSheetSession session(config());
    session.ensureLoaded();
    // The result is kept instead of asserted at once, because a failed ASSERT returns immediately
    // and would skip the removal of the sink.
    const bool arrived = waitUntil([&] { return reported != nullptr; });
    DetachedTask::setUncaughtErrorSink(nullptr);
    ASSERT_TRUE(arrived);
    // A failed load never counts as loaded: there is no controller and no working list, and save()
    // refuses just as it does before loading, so the stored list cannot be overwritten with an
    // empty one.
    EXPECT_TRUE(session.isLoading());
    EXPECT_EQ(session.controller(), nullptr);
    EXPECT_FALSE(valueOf(session.save()).has_value());
    EXPECT_TRUE(saved.isEmpty());
}

} // namespace
} // namespace offers
