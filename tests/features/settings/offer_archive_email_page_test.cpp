/*
 * Tests the page for the offer archive e-mail account, and who may open it, against a stored
 * settings document and a separately held password. A typical test seeds both, signs in, opens the
 * page, edits its fields and then checks the document, the count of password writes and the toast.
 * Seeding has to come before the page is opened, because the form is filled from what is stored at
 * that moment. A successful save closes the page, so waiting for it to close is how the tests know
 * that the document can be read.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "features/settings/pages/settings_page.h"
#include "features/settings/pages/settings_page_body.h"
#include "features/settings/widgets/settings_nav_links_group.h"
#include "features/settings/widgets/offer_archive_email_recipients_section.h"
#include "features/settings/widgets/offer_archive_email_recipient_editor_sheet.h"
#include "features/settings/widgets/settings_warning_banner.h"
#include "tests/features/settings/settings_ui_fixture.h"

#include <QApplication>
#include <QTest>

using namespace settings_tests;

namespace {

// Replaces the field's content the way a user would: everything is selected first, so the first
// key overwrites it. The keys go in one by one, so the field's own handling of edits runs. An
// empty text sends no key and leaves the old content in place.
void type(AppLabeledTextField *field, const QString &text)
{
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
}

// Two clicks in a row would make a double click of the second one.
void toggle(AppSwitchRow *row)
{
    // The wait comes before the click and not after it, so it also separates this click from one
    // the test made itself just before.
    QTest::qWait(QApplication::doubleClickInterval() + 1);
    QTest::mouseClick(row->switchControl(), Qt::LeftButton);
}

} // namespace

class OfferArchiveEmailPageTest : public SettingsUiFixture {
protected:
    // Opens the page and waits for its save button, which does not exist until the settings have
    // been read. Needs a signed-in user who may open the page, since a refused page never gets the
    // button. The checks are EXPECT and not ASSERT because a function that returns a value cannot
    // use the latter.
    OfferArchiveEmailPage *openLoaded()
    {
        auto *page = openPage<OfferArchiveEmailPage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(testsupport::waitUntil([page] { return page->saveButton() != nullptr; }));
        return page;
    }

    // Stores a complete, enabled account: SSL on with port 465 and two recipients, in an order the
    // recipient test relies on. Call it before opening the page.
    void seedSettings(bool ignoreBadCertificate = false)
    {
        succeed(store->doc(archivePath())
                    .set({{QStringLiteral("enabled"), true},
                          {QStringLiteral("smtpHost"), QStringLiteral("mail.firm.test")},
                          {QStringLiteral("smtpPort"), 465},
                          {QStringLiteral("smtpUsername"), QStringLiteral("archive")},
                          {QStringLiteral("fromEmail"), QStringLiteral("archive@firm.test")},
                          {QStringLiteral("useSsl"), true},
                          {QStringLiteral("ignoreBadCertificate"), ignoreBadCertificate},
                          {QStringLiteral("recipientEmails"),
                           cloud::ArrayValue{QStringLiteral("books@firm.test"), QStringLiteral("boss@firm.test")}}}));
        // The password is held apart from the document, so it is seeded apart as well. A test that
        // needs an account without a password clears it after this call.
        heldPassword = QStringLiteral("held-secret");
    }
};

// A clerk without rights reaches neither page: no shortcut, the open refuses with a message, and
// a page built anyway closes itself without reading the settings.
TEST_F(OfferArchiveEmailPageTest, PagesRefuseStaff)
{
    signIn(QStringLiteral("staff@firm.test"));
    SettingsPage home;
    EXPECT_EQ(home.body()->parts().links->link(QStringLiteral("offer_company_profile_title")), nullptr);

    showHost();
    // The first of two barriers: open() checks the rights itself, answers with a toast and pushes
    // no page.
    DetachedTask::start(OfferArchiveEmailPage::open(host));
    EXPECT_TRUE(testsupport::waitUntil([] { return currentToastText() == QStringLiteral("Only the root administrator can change these settings."); }));
    EXPECT_EQ(window->find<OfferArchiveEmailPage>(), nullptr);
    DetachedTask::start(OfferCompanyProfilePage::open(host));
    EXPECT_EQ(window->find<OfferCompanyProfilePage>(), nullptr);

    // Pushing the route directly goes round the check in open(), so this reaches the second
    // barrier, the one inside the page. The refused page has no save button because its form is
    // never built.
    window->navigator->push(new AppPageRoute([] { return new OfferArchiveEmailPage; }), false);
    auto *page = window->find<OfferArchiveEmailPage>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isRefused());
    EXPECT_EQ(page->saveButton(), nullptr);
    // The refused page closes by itself, but not at once. Waiting here keeps it from still being
    // on the stack when the next page is pushed.
    waitForClosed<OfferArchiveEmailPage>();
    window->navigator->push(new AppPageRoute([] { return new OfferCompanyProfilePage; }), false);
    EXPECT_TRUE(window->find<OfferCompanyProfilePage>()->isRefused());
    waitForClosed<OfferCompanyProfilePage>();
}

// Managers keep the company profile; the archive e-mail account is the root administrator's.
TEST_F(OfferArchiveEmailPageTest, ManagersGetTheProfileAndTheRootAlsoTheArchiveEmail)
{
    const QString manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
    Q_UNUSED(manager);
    signIn(QStringLiteral("manager@firm.test"));
    {
        // The inner scope destroys this settings page before the user changes; the owner gets a
        // new one below, built with the owner's rights.
        SettingsPage home;
        const SettingsNavLinksGroup *links = home.body()->parts().links;
        EXPECT_NE(links->link(QStringLiteral("offer_company_profile_title")), nullptr);
        EXPECT_EQ(links->link(QStringLiteral("offer_archive_email_title")), nullptr);
    }
    showHost();
    // The missing link is not the only guard: a manager who calls open() directly gets the same
    // refusal as staff.
    DetachedTask::start(OfferArchiveEmailPage::open(host));
    EXPECT_TRUE(testsupport::waitUntil([] { return currentToastText() == QStringLiteral("Only the root administrator can change these settings."); }));
    EXPECT_EQ(window->find<OfferArchiveEmailPage>(), nullptr);
    succeed(controller().signOut());
    signIn(QStringLiteral("owner@firm.test"));
    SettingsPage home;
    EXPECT_NE(home.body()->parts().links->link(QStringLiteral("offer_archive_email_title")), nullptr);
}

// No stored document: the defaults, and nothing to save until something changes.
TEST_F(OfferArchiveEmailPageTest, ShowsTheDefaultsWithoutAStoredDocument)
{
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    EXPECT_FALSE(page->enabledRow()->switchControl()->value());
    EXPECT_EQ(page->hostField()->text(), QString());
    // 587 goes with SSL being off, the same pair the form falls back to when SSL is switched off
    // on a stored account.
    EXPECT_EQ(page->portField()->text(), QStringLiteral("587"));
    EXPECT_FALSE(page->useSslRow()->switchControl()->value());
    EXPECT_TRUE(page->certificateWarning()->isHidden());
    // The label sits in a container that is shown or hidden as a whole, so the container is asked
    // and not the label. isHidden() looks at that widget's own flag, whatever its ancestors do.
    EXPECT_FALSE(page->recipientsSection()->emptyLabel()->parentWidget()->isHidden());
    EXPECT_EQ(page->passwordState()->text(), QStringLiteral("No password set yet."));
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

// The stored settings fill the form; an edit is saved into the document and the page closes.
TEST_F(OfferArchiveEmailPageTest, LoadsAndSavesTheSettings)
{
    seedSettings();
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    EXPECT_TRUE(page->enabledRow()->switchControl()->value());
    EXPECT_EQ(page->hostField()->text(), QStringLiteral("mail.firm.test"));
    EXPECT_EQ(page->portField()->text(), QStringLiteral("465"));
    EXPECT_EQ(page->usernameField()->text(), QStringLiteral("archive"));
    EXPECT_EQ(page->fromField()->text(), QStringLiteral("archive@firm.test"));
    EXPECT_TRUE(page->useSslRow()->switchControl()->value());
    ASSERT_EQ(page->recipientsSection()->rows().size(), 2);

    type(page->hostField(), QStringLiteral("smtp.firm.test"));
    // SSL off moves the usual SSL port to the STARTTLS one.
    toggle(page->useSslRow());
    // The stored port was 465. Only the switch was touched, so the new value comes from the form
    // and not from typing.
    EXPECT_EQ(page->portField()->text(), QStringLiteral("587"));
    ASSERT_TRUE(page->saveButton()->isEnabled());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The document is read only after the page has closed, as the save runs on after the click
    // returns.
    waitForClosed<OfferArchiveEmailPage>();
    EXPECT_EQ(currentToastText(), QStringLiteral("Offer archive e-mail settings saved."));

    const cloud::MapValue stored = storedDocument(archivePath());
    EXPECT_EQ(stored.at(QStringLiteral("smtpHost")).toString(), QStringLiteral("smtp.firm.test"));
    EXPECT_EQ(stored.at(QStringLiteral("smtpPort")).toInteger(), 587);
    EXPECT_FALSE(stored.at(QStringLiteral("useSsl")).toBool());
    EXPECT_EQ(passwordWrites, 0) << "an empty password field keeps the held password";
    EXPECT_EQ(heldPassword, QStringLiteral("held-secret"));
}

// Switched on, the form asks for every field and a recipient before anything is written.
TEST_F(OfferArchiveEmailPageTest, RefusesIncompleteSettingsWhenEnabled)
{
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    // Everything below depends on this switch being on, because an enabled account is what makes
    // the fields required.
    toggle(page->enabledRow());
    type(page->hostField(), QStringLiteral("mail.firm.test"));
    // One above the highest port, 65535, so the upper limit itself is tested.
    type(page->portField(), QStringLiteral("65536"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_EQ(page->portField()->displayedError(), QStringLiteral("Enter a port between 1 and 65535."));
    // All fields are checked in one go: the port error does not keep the empty password and user
    // name from being marked too.
    EXPECT_TRUE(page->passwordField()->displayedError().has_value());
    EXPECT_TRUE(page->usernameField()->displayedError().has_value());

    type(page->portField(), QStringLiteral("2525"));
    type(page->usernameField(), QStringLiteral("archive"));
    type(page->passwordField(), QStringLiteral("   "));
    type(page->fromField(), QStringLiteral("archive@firm.test"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(page->passwordField()->displayedError().has_value()) << "a password of spaces is no password";
    // Spaces around and inside a password are allowed as long as something else is in it. That it
    // passes shows in the next message, which is about recipients and comes only once the fields
    // are in order.
    type(page->passwordField(), QStringLiteral(" pass word "));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_EQ(currentToastText(), QStringLiteral("Add at least one recipient."));
    // Three refused attempts, and neither the document nor the password has been written, so no
    // part of the form is saved ahead of the rest.
    EXPECT_TRUE(storedDocument(archivePath()).empty());
    EXPECT_EQ(passwordWrites, 0);
}

// The password goes to the back end once; the document never holds it and the page, opened
// again, only says that one is set.
TEST_F(OfferArchiveEmailPageTest, ThePasswordIsOnlyEverShownAsSet)
{
    // Spaces at both ends and inside, so that trimming anywhere on the way to the back end would
    // show in the comparison below.
    const QString password = QStringLiteral(" s3cret smtp pass ");
    seedSettings();
    // seedSettings() also sets a held password; without clearing it the page would start by
    // reporting one as set.
    heldPassword.clear();
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    EXPECT_EQ(page->passwordState()->text(), QStringLiteral("No password set yet."));
    EXPECT_TRUE(page->passwordField()->editor()->echoMode() != QLineEdit::Normal);
    type(page->passwordField(), password);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForClosed<OfferArchiveEmailPage>();

    EXPECT_EQ(heldPassword, password) << "kept exactly as typed";
    EXPECT_EQ(passwordWrites, 1);
    // Goes through all top-level values and not through known keys, so the password would be found
    // under whatever name it had been stored.
    for (const auto &[key, value] : storedDocument(archivePath()))
        EXPECT_NE(value.toString(), password) << key.toStdString();

    page = openLoaded();
    EXPECT_EQ(page->passwordField()->text(), QString());
    EXPECT_EQ(page->passwordState()->text(), QStringLiteral("Password set. Type a new one only to replace it."));
    // Searches all visible texts for a fragment, so a shortened or embedded form of the password
    // would be caught as well.
    EXPECT_FALSE(shownTexts().join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
    // Nothing typed: nothing to save, and a held password satisfies the form.
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // The same empty field was an error in the test of incomplete settings, where no password was
    // held. Whether it may be empty depends on the held password.
    EXPECT_EQ(page->passwordField()->validate(), true);
}

// Accepting bad certificates is flagged in the page for as long as it is on.
TEST_F(OfferArchiveEmailPageTest, WarnsWhileBadCertificatesAreAccepted)
{
    seedSettings(/*ignoreBadCertificate*/ true);
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    EXPECT_TRUE(page->ignoreCertificateRow()->switchControl()->value());
    EXPECT_TRUE(page->certificateWarning()->isVisible());
    EXPECT_TRUE(page->certificateWarning()->text().contains(QStringLiteral("certificate is not verified")));
    toggle(page->ignoreCertificateRow());
    // Read directly after the click, with no wait: the banner follows the switch itself and not a
    // save.
    EXPECT_FALSE(page->certificateWarning()->isVisible());
    toggle(page->ignoreCertificateRow());
    EXPECT_TRUE(page->certificateWarning()->isVisible());
}

// Recipients: added and edited through the sheet, duplicates refused with the sheet kept open.
TEST_F(OfferArchiveEmailPageTest, EditsTheRecipientList)
{
    seedSettings();
    signIn(QStringLiteral("owner@firm.test"));
    OfferArchiveEmailPage *page = openLoaded();
    page->addRecipient();
    OfferArchiveEmailRecipientEditorSheet *sheet = nullptr;
    // The sheet appears some time after the call, so the condition looks it up again on each try
    // and keeps the pointer once it is there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (sheet = window->find<OfferArchiveEmailRecipientEditorSheet>()); }));
    type(sheet->emailField(), QStringLiteral("boss@firm.test"));
    sheet->submit();
    // A duplicate gets the same message as a malformed address; there is no separate text for it.
    EXPECT_EQ(currentToastText(), QStringLiteral("Please enter a valid e-mail address"));
    EXPECT_TRUE(window->find<OfferArchiveEmailRecipientEditorSheet>());
    // Differs from the stored address only in its capital letter and is accepted, so the check for
    // duplicates compares upper and lower case as different.
    type(sheet->emailField(), QStringLiteral("Boss@firm.test"));
    sheet->submit();
    // The sheet pointer must not be used after this point, since the sheet is gone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<OfferArchiveEmailRecipientEditorSheet>() == nullptr; }));
    // The new address is added at the end and keeps its capital letter, with the two seeded ones
    // unchanged before it.
    EXPECT_EQ(page->controller().recipients(),
              (QStringList{QStringLiteral("books@firm.test"), QStringLiteral("boss@firm.test"), QStringLiteral("Boss@firm.test")}));
    EXPECT_EQ(page->recipientsSection()->rows().size(), 3);
    // A change in the recipient list alone counts as something to save, though no field of the
    // form was edited.
    EXPECT_TRUE(page->saveButton()->isEnabled());
}
