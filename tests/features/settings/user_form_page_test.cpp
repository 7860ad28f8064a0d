/*
 * Drives the whole user form page as a signed-in reader would: which cards appear, when saving is
 * possible, what reaches the store and when leaving is held back. A test signs in, opens the page
 * on a fresh window with a stored record or with none for creating, edits fields or clicks
 * switches, and reads the state from the page. Saves are started detached; the test then waits for
 * the page to close and reads the record back from the store, because the page is no longer there
 * to ask.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "features/settings/pages/user_form_page.h"
#include "features/settings/widgets/settings_unsaved_changes_guard.h"
#include "features/settings/widgets/user_form_page_body.h"
#include "features/settings/widgets/user_form_permissions_card.h"
#include "tests/features/settings/user_admin_ui_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace settings_tests;

class UserFormPageTest : public UserAdminUiFixture {
protected:
    AppUser userRecord(const QString &uid) { return AppUser::fromFirestore(storedUser(uid)); }

    // A record opens the form for editing, an empty optional for creating. The default width
    // leaves room for two columns, so a single column in a test comes from the reader's rights
    // unless the test narrows the window.
    UserFormPage *openForm(std::optional<AppUser> user, QSize size = QSize(1200, 1400))
    {
        return show<UserFormPage>([user] { return new UserFormPage(user); }, size);
    }

    static bool readOnly(AppLabeledTextField *field) { return field->editor()->isReadOnly(); }
};

TEST_F(UserFormPageTest, CardsFollowTheReadersRights)
{
    struct Case {
        const char *name;
        QString reader;
        QString target;
        bool activation, permissions, session, password, twoColumns;
    };
    // The target is a short word because the ids are known at run time: "clerk" and "self" are
    // resolved in the loop, and an empty text means the manager.
    const QList<Case> cases = {
        // Nobody changes their own rights; a manager still sees their own seat.
        {"manager opens own record", "manager@firm.test", "", false, false, true, true, false},
        {"root opens manager", "owner@firm.test", "", true, true, true, false, true},
        {"manager opens clerk", "manager@firm.test", "clerk", true, true, true, false, true},
        {"staff opens own record", "staff@firm.test", "self", false, false, false, true, false},
    };
    for (const Case &c : cases) {
        // The sign-in has to come before the form is opened, as the cards depend on who is
        // reading.
        signIn(c.reader);
        const QString target = c.target == "clerk" ? clerk : c.target == "self" ? staff : manager;
        UserFormPage *page = openForm(userRecord(target));
        EXPECT_EQ(page->activationCard() != nullptr, c.activation) << c.name;
        EXPECT_EQ(page->permissionsCard() != nullptr, c.permissions) << c.name;
        EXPECT_EQ(page->sessionCard() != nullptr, c.session) << c.name;
        EXPECT_EQ(page->changePasswordSection() != nullptr, c.password) << c.name;
        // Polled, since the column count may settle with a later layout pass.
        EXPECT_TRUE(testsupport::waitUntil([&] { return page->body()->isTwoColumn() == c.twoColumns; })) << c.name;
        EXPECT_TRUE(readOnly(page->emailField())) << c.name;
        EXPECT_EQ(page->passwordField(), nullptr) << c.name;
        // The next case signs in as someone else and starts from a signed-out state.
        succeed(controller().signOut());
    }
}

TEST_F(UserFormPageTest, NarrowWindowKeepsOneColumn)
{
    signIn(QStringLiteral("owner@firm.test"));
    // The root sees two columns for a member on the wide default window, as the table above shows,
    // so the width of 600 is what keeps this one single.
    UserFormPage *page = openForm(userRecord(clerk), QSize(600, 1200));
    ASSERT_NE(page->permissionsCard(), nullptr);
    EXPECT_FALSE(page->body()->isTwoColumn());
}

TEST_F(UserFormPageTest, ManagerOpensAnotherManagerForNameAndPhotoOnly)
{
    // Adding a member signs the default app in as them; the manager signs in afterwards.
    const QString second = addStaff(firm, QStringLiteral("second@firm.test"), managerFlags());
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(userRecord(second));
    // Only the root changes a manager's permissions: one column even on a wide window.
    EXPECT_EQ(page->permissionsCard(), nullptr);
    EXPECT_FALSE(page->body()->isTwoColumn());
    EXPECT_NE(page->activationCard(), nullptr);
    // An untouched form has nothing to save and holds nobody back.
    EXPECT_FALSE(page->isSaveEnabled());
    EXPECT_FALSE(page->hasUnsavedChanges());
    page->nameField()->setText(QStringLiteral("Selin"));
    EXPECT_TRUE(page->isSaveEnabled());
    EXPECT_TRUE(page->hasUnsavedChanges());
    DetachedTask::start(page->saveUser());
    waitForClosed<UserFormPage>();
    const AppUser stored = userRecord(second);
    EXPECT_EQ(stored.name(), QStringLiteral("Selin"));
    // The rename must leave the manager role as it was.
    EXPECT_TRUE(stored.isManager());
}

TEST_F(UserFormPageTest, SavingClosesThePageOnceAndStoresTheName)
{
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(userRecord(clerk));
    page->nameField()->setText(QStringLiteral("Selin"));
    // A second press while the first save runs starts nothing.
    DetachedTask::start(page->saveUser());
    // The saving state is set as soon as the task starts, before control returns here, which is
    // what makes the second press below harmless.
    EXPECT_TRUE(page->isSaving());
    // The name still differs from the stored one, but a running save must not make the page ask
    // about unsaved changes when it closes itself.
    EXPECT_FALSE(page->guard()->hasChanges());
    DetachedTask::start(page->saveUser());
    waitForClosed<UserFormPage>();
    const AppUser stored = userRecord(clerk);
    EXPECT_EQ(stored.name(), QStringLiteral("Selin"));
    // A right the clerk held before has to survive a save that changed the name.
    EXPECT_TRUE(stored.createQuotes());
}

TEST_F(UserFormPageTest, PermissionSwitchesReachTheControllerAndEnableSaving)
{
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(userRecord(clerk));
    UserFormPermissionsCard *card = page->permissionsCard();
    ASSERT_NE(card, nullptr);
    // The manager switch and the seven permissions.
    EXPECT_EQ(card->switches().size(), 8);
    EXPECT_FALSE(page->isSaveEnabled());
    // The clerk already holds createQuotes, which orders depend on, so this click adds the one
    // right that is missing. A real click is used to cover the path from the control through the
    // card to the controller.
    QTest::mouseClick(card->switchFor(UserFormPermissionFlag::createOrders)->row()->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->controller().permissions.createOrders; }));
    EXPECT_TRUE(page->isSaveEnabled());
    // The manager switch hides the seven.
    QTest::mouseClick(card->switchFor(UserFormPermissionFlag::isManager)->row()->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->controller().permissions.isManager; }));
    EXPECT_EQ(card->switches().size(), 1);
}

TEST_F(UserFormPageTest, PhotoChangesAloneMakeTheFormSavable)
{
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(userRecord(clerk));
    ASSERT_NE(page->photoPicker(), nullptr);
    EXPECT_FALSE(page->isSaveEnabled());
    page->handlePendingProfilePhotoChanged(QByteArray("jpeg"));
    EXPECT_TRUE(page->isSaveEnabled());
    // Opening again resets the window first, so `page` must not be used from here on. The fresh
    // form also starts without the pending photo, so the removal is tested by itself.
    UserFormPage *again = openForm(userRecord(clerk));
    again->handleRemoveProfilePhotoRequested();
    EXPECT_TRUE(again->isSaveEnabled());
}

TEST_F(UserFormPageTest, CreateNeedsAConfirmedTemporaryPasswordOfSixCharacters)
{
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(std::nullopt);
    ASSERT_NE(page->passwordField(), nullptr);
    EXPECT_EQ(page->activationCard(), nullptr);
    EXPECT_EQ(page->sessionCard(), nullptr);
    EXPECT_FALSE(readOnly(page->emailField()));
    page->nameField()->setText(QStringLiteral("Emre"));
    page->emailField()->setText(QStringLiteral("emre@firm.test"));
    // A new user needs at least one permission, otherwise the password checks below would fail for
    // the wrong reason.
    QTest::mouseClick(page->permissionsCard()->switchFor(UserFormPermissionFlag::createQuotes)->row()->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->controller().permissions.createQuotes; }));
    // Both entries match, so the length is what blocks saving: five characters where six are
    // needed.
    page->passwordField()->setText(QStringLiteral("12345"));
    page->confirmationField()->setText(QStringLiteral("12345"));
    EXPECT_FALSE(page->isSaveEnabled());
    // Now the length is right but the confirmation still holds 12345. Editing the password has to
    // recheck the pair, not just its own field.
    page->passwordField()->setText(QStringLiteral("123456"));
    EXPECT_FALSE(page->isSaveEnabled());
    page->confirmationField()->setText(QStringLiteral("123456"));
    EXPECT_TRUE(page->isSaveEnabled());
    DetachedTask::start(page->saveUser());
    waitForClosed<UserFormPage>();
    // The id was made during the save and is not known here, so the record is looked up by its
    // address; finding exactly one also rules out a double write.
    const cloud::QuerySnapshot created =
        valueOf(store->collection(QStringLiteral("companies/%1/users").arg(firm)).whereEqualTo(QStringLiteral("email"), QStringLiteral("emre@firm.test")).get());
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created.docs().front().get(QStringLiteral("mustChangePassword")).toBool());
}

TEST_F(UserFormPageTest, LeavingWithSavableChangesAsksFirst)
{
    signIn(QStringLiteral("manager@firm.test"));
    UserFormPage *page = openForm(userRecord(clerk));
    EXPECT_FALSE(page->guard()->hasChanges());
    page->nameField()->setText(QStringLiteral("Ceren Y"));
    EXPECT_TRUE(page->guard()->hasChanges());
    // Only a savable form holds the user back: every permission off is nothing to keep.
    page->nameField()->setText(QString());
    // The name differs from the stored one, yet an empty name cannot be saved, so the guard lets
    // go.
    EXPECT_FALSE(page->guard()->hasChanges());
}
