/*
 * Exercises the user list against the fixture's accounts: which rows each signed-in person gets,
 * in what order, and what a click on a row or on the add button opens. Tests sign in first, since
 * the list depends on the reader, then show the page and wait until its rows have loaded. After
 * that they read the cards directly, or click and wait for the form page to turn up in the window.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "features/settings/pages/user_form_page.h"
#include "features/settings/pages/users_page.h"
#include "features/settings/widgets/users_card.h"
#include "tests/features/settings/user_admin_ui_fixture.h"

#include <QTest>

using namespace settings_tests;

namespace {

// Keeps the order of the cards, so comparing the result with a literal list checks the sorting as
// well as the contents.
QStringList emailsOf(const QList<UsersCard *> &cards)
{
    QStringList emails;
    for (const UsersCard *card : cards)
        emails << card->user().email();
    return emails;
}

// Returns nullptr when no card has this address; a row may be absent while the list is reloading.
UsersCard *cardOf(const QList<UsersCard *> &cards, const QString &email)
{
    for (UsersCard *card : cards)
        if (card->user().email() == email)
            return card;
    return nullptr;
}

} // namespace

class UsersPageTest : public UserAdminUiFixture {
protected:
    // Waits for the row count and for the controller to finish loading, and reports the actual
    // count on failure. The check is an EXPECT because gtest's fatal assertions need a function
    // that returns void, and this one hands back the page.
    UsersPage *openList(bool readOnly, int expectedRows)
    {
        UsersPage *page = show<UsersPage>([readOnly] { return new UsersPage(readOnly); });
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return page->cards().size() == expectedRows && !UsersController::instance().isLoading();
        })) << page->cards().size();
        return page;
    }
};

TEST_F(UsersPageTest, ManagerSeesEveryoneButRootWithBadgesAndInactiveMark)
{
    signIn(QStringLiteral("manager@firm.test"));
    UsersPage *page = openList(false, 4);
    // The reader first, then by name; the root founder is not listed for a manager.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cardOf(page->cards(), QStringLiteral("gone@firm.test"))->showsInactive(); }));
    // Taken only after the inactive mark has appeared, because openList waits for rows and loading
    // but not for that mark. In the expected order staff comes before clerk, so the rows are not
    // sorted by address.
    const QList<UsersCard *> cards = page->cards();
    EXPECT_EQ(emailsOf(cards), (QStringList{"manager@firm.test", "staff@firm.test", "clerk@firm.test", "gone@firm.test"}));
    EXPECT_EQ(cardOf(cards, QStringLiteral("manager@firm.test"))->badgeKeys(), QStringList{"badge_manager"});
    EXPECT_EQ(cardOf(cards, QStringLiteral("clerk@firm.test"))->badgeKeys(), (QStringList{"badge_quotes", "badge_production"}));
    EXPECT_TRUE(cardOf(cards, QStringLiteral("staff@firm.test"))->badgeKeys().isEmpty());
    EXPECT_FALSE(cardOf(cards, QStringLiteral("clerk@firm.test"))->showsInactive());
    for (const UsersCard *card : cards)
        EXPECT_TRUE(card->isEditable()) << card->user().email().toStdString();
    EXPECT_NE(page->addButton(), nullptr);
}

TEST_F(UsersPageTest, ReadOnlyListOpensNothingAndShowsNoActivation)
{
    signIn(QStringLiteral("staff@firm.test"));
    UsersPage *page = openList(true, 4);
    for (UsersCard *card : page->cards()) {
        EXPECT_FALSE(card->isEditable());
        EXPECT_FALSE(card->showsInactive());
        QTest::mouseClick(card, Qt::LeftButton);
    }
    EXPECT_EQ(page->addButton(), nullptr);
    // Lets events queued by the clicks run first; otherwise a form opened with a delay would be
    // missed and the check below would pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->find<UserFormPage>(), nullptr);
}

TEST_F(UsersPageTest, RootSeesEveryoneAndEditsOnlyOwnRootRecord)
{
    signIn(QStringLiteral("owner@firm.test"));
    // Five rows instead of the manager's four: the root account is now listed too, and as the
    // reader it comes first.
    UsersPage *page = openList(false, 5);
    const QList<UsersCard *> cards = page->cards();
    EXPECT_EQ(cards.front()->user().email(), QStringLiteral("owner@firm.test"));
    EXPECT_EQ(cards.front()->badgeKeys(), QStringList{"badge_root"});
    for (const UsersCard *card : cards)
        EXPECT_TRUE(card->isEditable()) << card->user().email().toStdString();
}

TEST_F(UsersPageTest, TappingARowOpensItsFormAndTheListReloadsAfterwards)
{
    signIn(QStringLiteral("manager@firm.test"));
    UsersPage *page = openList(false, 4);
    QTest::mouseClick(cardOf(page->cards(), QStringLiteral("clerk@firm.test")), Qt::LeftButton);
    UserFormPage *form = nullptr;
    // The predicate also stores the page it finds, so form is set once the wait succeeds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (form = window->find<UserFormPage>()) != nullptr; }));
    EXPECT_EQ(form->controller().existingUser()->email(), QStringLiteral("clerk@firm.test"));
    form->nameField()->setText(QStringLiteral("Ceren Yıldız"));
    ASSERT_TRUE(form->isSaveEnabled());
    DetachedTask::start(form->saveUser());
    waitForClosed<UserFormPage>();
    // The card is looked up afresh on every poll, as a reload may replace the widgets, and the
    // null check covers a moment without that row.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        UsersCard *card = cardOf(page->cards(), QStringLiteral("clerk@firm.test"));
        return card && card->user().name() == QStringLiteral("Ceren Yıldız");
    }));
}

TEST_F(UsersPageTest, AddButtonOpensAnEmptyForm)
{
    signIn(QStringLiteral("manager@firm.test"));
    UsersPage *page = openList(false, 4);
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    UserFormPage *form = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (form = window->find<UserFormPage>()) != nullptr; }));
    EXPECT_TRUE(form->controller().isCreateMode());
}

TEST_F(UsersPageTest, NobodySignedInShowsTheEmptyText)
{
    // Shown without signIn and without openList, since there are no rows to wait for; the empty
    // text is the signal that the page has settled.
    UsersPage *page = show<UsersPage>([] { return new UsersPage(false); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return page->showsEmptyText(); }));
    EXPECT_FALSE(page->showsSkeleton());
}
