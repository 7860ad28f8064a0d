/*
 * The users list, the edit form, the empty create form and the question about unsaved changes are
 * grabbed in the light and the dark theme and saved as PNG files. Each page is shown afresh after
 * the theme is set, and save() lets some time pass before it grabs, so that the picture is of a
 * settled page.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "features/settings/pages/user_form_page.h"
#include "features/settings/pages/users_page.h"
#include "features/settings/widgets/users_card.h"
#include "tests/features/settings/user_admin_ui_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace settings_tests;

// The users list and the user form, for the documentation's screenshots.
class UserAdminScreenshots : public UserAdminUiFixture {
protected:
    void save(const QString &name)
    {
        // The route's slide and the list's first snapshot settle first.
        testsupport::waitUntil([] { return false; }, 600);
        window->navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(UserAdminScreenshots, CaptureUsers)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    signIn(QStringLiteral("owner@firm.test"));
    // Read once and copied into each edit form. No form is saved, so the same record serves both
    // themes.
    const AppUser clerkRecord = AppUser::fromFirestore(storedUser(clerk));
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        UsersPage *list = show<UsersPage>([] { return new UsersPage(false); }, QSize(900, 1000));
        // The cards come in after the page is shown, so the picture waits for all five.
        testsupport::waitUntil([list] { return list->cards().size() == 5; });
        save(QStringLiteral("settings-users-") + theme);
        show<UserFormPage>([clerkRecord] { return new UserFormPage(clerkRecord); }, QSize(1200, 1150));
        save(QStringLiteral("settings-user-form-") + theme);
        show<UserFormPage>([] { return new UserFormPage(std::nullopt); }, QSize(600, 1300));
        save(QStringLiteral("settings-user-form-create-") + theme);

        // Escape with an unsaved edit asks in the side sheet.
        UserFormPage *edited = show<UserFormPage>([clerkRecord] { return new UserFormPage(clerkRecord); }, QSize(1280, 720));
        QApplication::setActiveWindow(window->navigator.get());
        // Typing without selecting first adds to the name, which leaves the form with an unsaved
        // edit for Escape to ask about.
        QTest::keyClicks(edited->nameField()->editor(), QStringLiteral(" Jr."));
        QTest::keyClick(edited->nameField()->editor(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntil([this] { return window->find<QWidget>(QStringLiteral("unsavedChangesSheet")) != nullptr; }));
        save(QStringLiteral("settings-unsaved-changes-") + theme);
    }
    window.reset();
}
