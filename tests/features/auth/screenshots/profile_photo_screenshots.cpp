/*
 * Builds a page of photo pickers and avatars, and saves it in both themes with one picker busy and
 * then with the photo action sheet open. The photo is painted in code, so no image file is needed.
 * Preferences live in a temporary directory for the test's duration, and the tear-down resets the
 * shared settings, language and theme. The busy picker is kept in a member that each new gallery
 * overwrites, so it belongs to the page built last.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/auth/widgets/profile_photo_action_sheet.h"
#include "features/auth/widgets/user_profile_avatar.h"
#include "features/auth/widgets/user_profile_photo_picker.h"
#include "tests/common/widget_test_support.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

// A made-up portrait: a warm gradient with a head and shoulders.
QByteArray portrait()
{
    // A format without alpha, which suits JPEG, as that cannot store transparency.
    QImage image(512, 512, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 512);
    sky.setColorAt(0, QColor(250, 200, 140));
    sky.setColorAt(1, QColor(200, 110, 90));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 50, 60));
    // The shoulders reach from y 330 to 630 in an image 512 high, so the lower part of the ellipse
    // is cut off by the edge.
    p.drawEllipse(QRectF(96, 330, 320, 300));
    p.setBrush(QColor(235, 190, 160));
    p.drawEllipse(QRectF(176, 120, 160, 190));
    // The painter has to let go of the image before the image is encoded.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into the byte array, which therefore holds the whole JPEG once
    // save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The avatars, the photo picker and its sheet, for review and for the documentation.
class ProfilePhotoScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preferences are redirected before the settings are reset and the locale is set.
        LocalPreferences::resetInstanceForTesting(prefs.filePath(QStringLiteral("prefs")));
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // The capture ends on the dark theme, so the light one is put back for later tests.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        // Settings are reset while the temporary preferences are still in place, and the
        // preferences after them. The directory itself is a member and goes only after this
        // method.
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    // The picker with a photo and one busy, above a row of avatars of every kind.
    QWidget *gallery()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(48, 48, 48, 48);
        column->setSpacing(40);
        auto *pickers = new QHBoxLayout;
        pickers->setSpacing(48);
        auto *withPhoto = new UserProfilePhotoPicker;
        withPhoto->setDisplayName(QStringLiteral("Elif Demir"));
        // The portrait is given as base64 text in the second argument here and as raw bytes in the
        // third for the busy picker, so both forms are pictured.
        withPhoto->setPhoto(std::nullopt, QString::fromLatin1(portrait().toBase64()), std::nullopt);
        // No photo is set on this one, only a name.
        auto *withInitials = new UserProfilePhotoPicker;
        withInitials->setDisplayName(QStringLiteral("Kemal Aydın"));
        busy = new UserProfilePhotoPicker;
        busy->setDisplayName(QStringLiteral("Zeynep Kaya"));
        busy->setPhoto(std::nullopt, std::nullopt, portrait());
        pickers->addWidget(withPhoto);
        pickers->addWidget(withInitials);
        pickers->addWidget(busy);
        pickers->addStretch(1);
        column->addLayout(pickers);

        auto *avatars = new QHBoxLayout;
        avatars->setSpacing(20);
        // The names cover lower case, surrounding spaces, letters outside ASCII, one, two and
        // three words, and a name of nothing but spaces.
        const QStringList names = {QStringLiteral("ada lovelace"), QStringLiteral("  Ömer  "), QStringLiteral("Selin Ayşe Yıldız"),
                                   QStringLiteral("Burak"), QStringLiteral("Deniz Ak"), QStringLiteral("   ")};
        for (const QString &name : names) {
            auto *avatar = new UserProfileAvatar(72);
            avatar->setDisplayName(name);
            avatars->addWidget(avatar);
        }
        // The ring is shown twice, around a photo without a name and around a name without a
        // photo.
        auto *ringed = new UserProfileAvatar(72);
        ringed->setPhoto(std::nullopt, QString::fromLatin1(portrait().toBase64()), std::nullopt);
        ringed->setRing(3);
        avatars->addWidget(ringed);
        auto *ringedInitials = new UserProfileAvatar(72);
        ringedInitials->setDisplayName(QStringLiteral("Mert Can"));
        ringedInitials->setRing(3);
        avatars->addWidget(ringedInitials);
        // The stretch takes the spare width, so the avatars stay together on the left.
        avatars->addStretch(1);
        column->addLayout(avatars);
        column->addStretch(1);
        return page;
    }

    void save(QWidget *widget, const QString &name, bool dark)
    {
        // Waits the full 500 ms before the grab, as the condition never holds.
        testsupport::waitUntil([] { return false; }, 500);
        widget->grab().save(QDir(dir_).filePath(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + QStringLiteral(".png")));
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir prefs;
    // Set by gallery() and valid only as long as the page it returned.
    UserProfilePhotoPicker *busy = nullptr;
    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(ProfilePhotoScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    for (bool dark : {false, true}) {
        // Set before the gallery is built, so its widgets are created under the theme they are
        // pictured in.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        QWidget *page = gallery();
        NavigatorWindow window(page, QSize(1000, 560));
        // The busy look of the third picker, as while the crop editor is open.
        busy->busyOverlay()->show();
        save(window.navigator.get(), QStringLiteral("profile-photo-picker"), dark);
        // Hidden again so that the picture with the sheet shows no busy picker behind it.
        busy->busyOverlay()->hide();

        // The first picker found is the one with the photo, as it was the first added to the row.
        UserProfilePhotoPicker *withPhoto = page->findChildren<UserProfilePhotoPicker *>().first();
        withPhoto->activate();
        // The sheet is looked up until it exists, because it need not be there when activate()
        // returns.
        testsupport::waitUntil([&] { return window.find<ProfilePhotoActionSheet>() != nullptr; });
        save(window.navigator.get(), QStringLiteral("profile-photo-sheet"), dark);
        window.navigator->handleBackRequest();
        // Waits for the sheet to be gone before the window is destroyed at the end of the pass.
        testsupport::waitUntil([&] { return window.find<ProfilePhotoActionSheet>() == nullptr; });
    }
}

} // namespace
