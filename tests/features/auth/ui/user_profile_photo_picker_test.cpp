#include "common/crop_editor/image_crop_editor_page.h"
#include "core/localization/label_translation.h"
#include "core/services/network_image_cache.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "engine/channel_registry.h"
#include "features/auth/widgets/profile_photo_action_sheet.h"
#include "features/auth/widgets/user_profile_avatar.h"
#include "features/auth/widgets/user_profile_photo_picker.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/file_picker_channel.h"
#include "tests/common/widget_test_support.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/exchange_rates/loopback_http_server.h"
#include "tests/support/png_header.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace features;
using namespace features::auth;

namespace {

// Makes a picture of one colour in memory. JPEG is lossy, so tests that read pixels back compare
// against limits and not exact values.
QByteArray pictureBytes(QSize size, QColor colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The file dialog, answering with the file a test put there.
class FakeFilePicker : public plugins::FilePickerChannel {
public:
    // An empty path gives an empty list, which stands for a dialog closed without a choice. The
    // options are ignored.
    QStringList pickFiles(const plugins::FilePickerOptions &) override
    {
        ++calls;
        return file.isEmpty() ? QStringList{} : QStringList{file};
    }
    QString file;
    // Counts how often the dialog was opened, which is how the tests see that a click was ignored
    // or that an answer was given.
    int calls = 0;
};

class ProfilePhotoWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences and the image cache are process-wide, so they are pointed into this test's
        // own folder and nothing carries over between tests.
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        core::NetworkImageCache::resetForTesting(dir.filePath(QStringLiteral("images")));
        // The picker reaches the file dialog through this channel name, so registering the fake
        // here is enough to keep a real dialog from opening.
        engine::ChannelRegistry::instance().serve<plugins::FilePickerChannel>(
            QString::fromLatin1(plugins::channels::kFilePicker), files);
    }
    void TearDown() override
    {
        // The window goes first, while the channel, the cache and the settings that its widgets
        // use are still in place.
        window.reset();
        engine::ChannelRegistry::instance().withdraw(QString::fromLatin1(plugins::channels::kFilePicker));
        // Set up again without a certificate, which drops the one that the https tests add.
        core::NetworkImageCache::resetForTesting(dir.filePath(QStringLiteral("images")));
        // Ends the use of a manual clock that a test may have installed.
        AppClock::setInstanceForTesting(nullptr);
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    // A picker as the user form shows it: it keeps what the picker hands over as its pending
    // photo and gives it back, and drops every photo on remove.
    UserProfilePhotoPicker *showPicker(const std::optional<QString> &base64)
    {
        auto *host = new QWidget;
        auto *picker = new UserProfilePhotoPicker(host);
        picker->setDisplayName(QStringLiteral("Ada Lovelace"));
        stored = base64;
        // The three arguments are the photo's address, the stored photo as base64 and the pending
        // bytes.
        picker->setPhoto(std::nullopt, stored, std::nullopt);
        // The callbacks capture the fixture and the picker. Both stay valid, because the picker
        // lives in the window that TearDown destroys while the fixture is still there.
        picker->setOnPendingPhotoChanged([this, picker](const QByteArray &bytes) {
            pending = bytes;
            ++pendingChanges;
            picker->setPhoto(std::nullopt, stored, pending);
        });
        // Both copies are dropped; if one stayed, the next setPhoto in the form would bring a
        // removed photo back.
        picker->setOnRemoveRequested([this, picker] {
            ++removals;
            stored.reset();
            pending.reset();
            picker->setPhoto(std::nullopt, std::nullopt, std::nullopt);
        });
        window = std::make_unique<NavigatorWindow>(host, QSize(900, 1000));
        return picker;
    }

    // Null when no sheet appears in time, so callers assert on the result.
    ProfilePhotoActionSheet *openSheet(UserProfilePhotoPicker *picker)
    {
        // A sheet or an editor that is still closing would take the clicks meant for the new one.
        testsupport::waitUntil([&] {
            return window->find<ProfilePhotoActionSheet>() == nullptr && window->find<ImageCropEditorPage>() == nullptr;
        });
        // The point is in the picker's own coordinates. The test of the disabled picker clicks the
        // same spot and expects no sheet.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(128, 128));
        ProfilePhotoActionSheet *sheet = nullptr;
        // The assignment inside the predicate keeps the last search result, so sheet is still null
        // after a time-out.
        testsupport::waitUntil([&] { return (sheet = window->find<ProfilePhotoActionSheet>()) != nullptr; });
        return sheet;
    }

    // Walks the whole way from a file on disk to the open crop editor and waits for the editor to
    // load its picture, so that a caller can crop at once. Null when no sheet or no editor
    // appears.
    ImageCropEditorPage *chooseFile(UserProfilePhotoPicker *picker, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("picked.png"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // Closed before the path is handed over, since written bytes may sit in the file's buffer
        // until then.
        file.close();
        files->file = path;
        ProfilePhotoActionSheet *sheet = openSheet(picker);
        if (!sheet)
            return nullptr;
        QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
        ImageCropEditorPage *editor = nullptr;
        testsupport::waitUntil([&] { return (editor = window->find<ImageCropEditorPage>()) && !editor->isLoading(); });
        return editor;
    }

    // Declared first and so destroyed last, after the members that may still use files in it.
    QTemporaryDir dir;
    // Shared with the channel registry: a test changes the file and reads the count on the same
    // object that answers the picker.
    std::shared_ptr<FakeFilePicker> files = std::make_shared<FakeFilePicker>();
    std::unique_ptr<NavigatorWindow> window;
    // What the form would have saved, as base64, and below it the new photo not yet saved. No
    // value means none.
    std::optional<QString> stored;
    std::optional<QByteArray> pending;
    // The callbacks only ever raise these counts, so a test can wait for a number and also see
    // that nothing more was reported.
    int pendingChanges = 0;
    int removals = 0;
};

TEST_F(ProfilePhotoWidgetsTest, TheAvatarShowsThePendingPhotoThenTheStoredOneThenInitialsThenTheIcon)
{
    UserProfileAvatar avatar(64);
    avatar.setDisplayName(QStringLiteral("ada lovelace"));
    // A name alone gives no image source; the initials are the first letters of the two words, in
    // capitals.
    EXPECT_EQ(avatar.imageSource(), UserProfileAvatar::ImageSource::none);
    EXPECT_TRUE(avatar.showsInitials());
    EXPECT_EQ(avatar.initials(), QStringLiteral("AL"));

    // The stored photo is 32 pixels wide and the pending one 16, so the size of the shown image
    // tells which source won.
    const QString stored = QString::fromLatin1(pictureBytes({32, 32}, Qt::red, "JPEG").toBase64());
    const QByteArray pendingBytes = pictureBytes({16, 16}, Qt::blue);
    avatar.setPhoto(QStringLiteral("https://photos.example.com/ada.jpg"), stored, pendingBytes);
    EXPECT_EQ(avatar.imageSource(), UserProfileAvatar::ImageSource::memory);
    EXPECT_EQ(avatar.image().size(), QSize(16, 16)) << "the pending photo wins over the stored one";
    EXPECT_FALSE(avatar.showsInitials());

    // Another address changes nothing that is shown: the pending picture is not decoded again.
    const qint64 decoded = avatar.image().cacheKey();
    avatar.setPhoto(QStringLiteral("https://photos.example.com/other.jpg"), stored, pendingBytes);
    EXPECT_EQ(avatar.image().cacheKey(), decoded);

    avatar.setPhoto(std::nullopt, stored, QByteArray());
    EXPECT_EQ(avatar.image().size(), QSize(32, 32)) << "empty pending bytes fall back to the stored photo";

    // An empty stored string counts as no photo, just as empty pending bytes did above.
    avatar.setPhoto(std::nullopt, QString(), std::nullopt);
    EXPECT_EQ(avatar.imageSource(), UserProfileAvatar::ImageSource::none);
    // A name of spaces has no first letter, so the initials give way to the icon.
    avatar.setDisplayName(QStringLiteral("   "));
    EXPECT_FALSE(avatar.showsInitials()) << "the person icon";
}

// An address is fetched over https only, once, and kept for the next avatar; a local file or a
// plain http address is never read, and an address that serves no picture leaves the plain
// ground.
TEST_F(ProfilePhotoWidgetsTest, PhotoAddressesAreFetchedOnceAndOnlyOverHttps)
{
    LoopbackHttpServer server(/*tls*/ true);
    // The cache is given the test certificate so that it accepts the local server's https
    // connection.
    core::NetworkImageCache::resetForTesting(dir.filePath(QStringLiteral("images")), {testsupport::TestCertificate::instance().certificate});
    server.answer(QStringLiteral("/ada.png"), 200, pictureBytes({24, 24}, Qt::green), "image/png");
    // The answer claims to be a PNG with status 200, so it can only fail when the bytes are
    // decoded.
    server.answer(QStringLiteral("/broken.png"), 200, QByteArray("not a picture"), "image/png");
    const QString address = server.baseUrl().resolved(QUrl(QStringLiteral("ada.png"))).toString();

    UserProfileAvatar first(48);
    first.setDisplayName(QStringLiteral("Ada"));
    first.setPhoto(address, std::nullopt, std::nullopt);
    // The source is set at once, while the image itself arrives later and has to be waited for.
    EXPECT_EQ(first.imageSource(), UserProfileAvatar::ImageSource::network);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.image().isNull(); }));
    EXPECT_EQ(first.image().size(), QSize(24, 24));

    UserProfileAvatar second(48);
    second.setPhoto(address, std::nullopt, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !second.image().isNull(); }));
    // A new run starts with an empty memory and finds the picture in the cache folder.
    core::NetworkImageCache::resetForTesting(dir.filePath(QStringLiteral("images")), {testsupport::TestCertificate::instance().certificate});
    UserProfileAvatar afterRestart(48);
    afterRestart.setPhoto(address, std::nullopt, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !afterRestart.image().isNull(); }));
    // Three avatars have shown the picture after one request. The second was created with the same
    // cache; the third came after the reset, so it can only have been read from the folder.
    EXPECT_EQ(server.requestCount(QStringLiteral("/ada.png")), 1);

    UserProfileAvatar broken(48);
    broken.setDisplayName(QStringLiteral("Ada"));
    broken.setPhoto(server.baseUrl().resolved(QUrl(QStringLiteral("broken.png"))).toString(), std::nullopt, std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount(QStringLiteral("/broken.png")) == 1; }));
    // The count says that the request arrived, not that the answer was handled, so pending events
    // get a turn before the avatar is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(broken.image().isNull());
    EXPECT_FALSE(broken.showsInitials()) << "an image source is set, so no initials";

    const QString local = dir.filePath(QStringLiteral("local.png"));
    QFile file(local);
    file.open(QIODevice::WriteOnly);
    file.write(pictureBytes({24, 24}, Qt::green));
    file.close();
    LoopbackHttpServer plain;
    plain.answer(QStringLiteral("/ada.png"), 200, pictureBytes({24, 24}, Qt::green), "image/png");
    const QString plainAddress = plain.baseUrl().resolved(QUrl(QStringLiteral("ada.png"))).toString();
    // These are refused by the address alone: a file URL, a bare path, a resource, ftp, https
    // without a host and plain http. The local file and the plain server do hold a good picture,
    // so a missing one is not the reason.
    for (const QString &url : {QUrl::fromLocalFile(local).toString(), local, QStringLiteral("qrc:/ada.png"),
                               QStringLiteral("ftp://127.0.0.1/ada.png"), QStringLiteral("https:///nohost.png"), plainAddress}) {
        UserProfileAvatar other(48);
        other.setDisplayName(QStringLiteral("Ada"));
        other.setPhoto(url, std::nullopt, std::nullopt);
        EXPECT_EQ(other.imageSource(), UserProfileAvatar::ImageSource::none) << url.toStdString();
        EXPECT_TRUE(other.showsInitials()) << url.toStdString();
        // The cache is also asked directly, because the avatar has already refused the address and
        // would not show whether the cache does too.
        EXPECT_TRUE(QCoro::waitFor(core::NetworkImageCache::instance().load(url)).isNull()) << url.toStdString();
    }
    // No request reached the plain server, so the address was turned down before any download
    // began.
    EXPECT_TRUE(plain.requests().isEmpty());
}

// A download is bounded: an answer past the size cap, or one that does not come within the
// time-out on the app clock, gives no picture and leaves nothing in the cache folder.
TEST_F(ProfilePhotoWidgetsTest, PhotoDownloadsStopAtTheSizeCapAndTheTimeOut)
{
    // With a manual clock the time-out comes only when the test moves the clock, however long the
    // machine takes.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    // A folder of its own, so that the check for emptiness at the end sees only what these two
    // downloads left.
    const QString folder = dir.filePath(QStringLiteral("bounded"));
    core::NetworkImageCache::resetForTesting(folder, {testsupport::TestCertificate::instance().certificate});
    LoopbackHttpServer server(/*tls*/ true);
    QByteArray huge = pictureBytes({24, 24}, Qt::green);
    // The zero bytes alone reach the cap, so the picture in front of them takes the body past it.
    // The body begins as a valid PNG, so the refusal is due to its size.
    huge.append(QByteArray(core::NetworkImageCache::kMaxBytes, '\0'));
    server.answer(QStringLiteral("/huge.png"), 200, huge, "image/png");
    server.hang(QStringLiteral("/slow.png"));
    const auto address = [&](const char *path) { return server.baseUrl().resolved(QUrl(QString::fromLatin1(path))).toString(); };

    EXPECT_TRUE(QCoro::waitFor(core::NetworkImageCache::instance().load(address("huge.png"))).isNull());

    bool done = false;
    QImage slow;
    // Everything the coroutine needs comes in as parameters, which live in its frame. Captures
    // would belong to the temporary lambda, which is gone after this statement while the coroutine
    // is still suspended. The references point to locals that outlast the wait.
    auto waiting = [](QString url, bool &done, QImage &slow) -> QCoro::Task<void> {
        slow = co_await core::NetworkImageCache::instance().load(url);
        done = true;
    }(address("slow.png"), done, slow);
    // The request has to be under way before the clock moves, or the time-out would not be
    // measured from its start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount(QStringLiteral("/slow.png")) == 1; }));
    // The clock stops one millisecond short of the time-out, where the download must still be
    // waiting; the next step of one millisecond reaches the limit exactly.
    clock->advance(std::chrono::duration_cast<std::chrono::milliseconds>(core::NetworkImageCache::kTimeout) - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_TRUE(slow.isNull());
    // Neither the cut-off answer nor the one that never came left a file, not even a partial one.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ProfilePhotoWidgetsTest, RemoveIsOfferedOnlyWithAPhotoAndReachesTheForm)
{
    UserProfilePhotoPicker *picker = showPicker(std::nullopt);
    ProfilePhotoActionSheet *sheet = openSheet(picker);
    ASSERT_NE(sheet, nullptr);
    // Without a photo the sheet has no remove button at all; the accessor returns null, so it must
    // be checked before use.
    EXPECT_EQ(sheet->removeButton(), nullptr);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<ProfilePhotoActionSheet>() == nullptr; }));
    // Cancelling the sheet ends there and does not open the file dialog.
    EXPECT_EQ(files->calls, 0);

    // An address alone counts as a photo, whether or not its picture has been loaded.
    picker->setPhoto(QStringLiteral("https://photos.example.com/ada.jpg"), std::nullopt, std::nullopt);
    sheet = openSheet(picker);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->removeButton(), nullptr);
    QTest::mouseClick(sheet->removeButton(), Qt::LeftButton);
    // Waits for both the callback and the closed sheet, since either may come first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return removals == 1 && window->find<ProfilePhotoActionSheet>() == nullptr; }));
    EXPECT_EQ(picker->avatar()->imageSource(), UserProfileAvatar::ImageSource::none);

    // Not enabled: the avatar alone, which a click does not open.
    picker->setPickerEnabled(false);
    EXPECT_TRUE(picker->badge()->isHidden());
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(128, 128));
    QTest::keyClick(picker, Qt::Key_Return);
    // Lets a sheet that was wrongly requested open first; otherwise the check below would pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->find<ProfilePhotoActionSheet>(), nullptr);
}

// A chosen picture is cropped to a 512 × 512 JPEG that the form gets and shows at once; the
// picker is busy meanwhile and ignores further clicks. Cancelling the editor keeps the photo.
TEST_F(ProfilePhotoWidgetsTest, AChosenPictureIsCroppedAndHandedToTheForm)
{
    // The stored photo is red and the chosen one dark cyan, which has no red in it. The red
    // channel at the centre, above 200 or below 60, tells which one is shown and leaves room for
    // JPEG loss.
    const QString before = QString::fromLatin1(pictureBytes({512, 512}, Qt::red, "JPEG").toBase64());
    UserProfilePhotoPicker *picker = showPicker(before);

    // A picture that is not square, so a result of 512 × 512 shows that it was cropped and scaled.
    ImageCropEditorPage *editor = chooseFile(picker, pictureBytes({1024, 768}, Qt::darkCyan));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(picker->isBusy());
    // Both the direct call and the key are tried, and the dialog count must stay at one.
    picker->activate();
    QTest::keyClick(picker, Qt::Key_Enter);
    EXPECT_EQ(files->calls, 1) << "a second activation while busy does nothing";
    window->navigator->handleBackRequest();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !picker->isBusy() && window->find<ImageCropEditorPage>() == nullptr; }));
    // Leaving the editor by the back request hands nothing over, so the form never hears of the
    // abandoned picture.
    EXPECT_EQ(pendingChanges, 0);
    EXPECT_EQ(picker->avatar()->image().size(), QSize(512, 512));
    EXPECT_EQ(picker->avatar()->image().pixelColor(256, 256).red() > 200, true) << "the stored photo stays";

    editor = chooseFile(picker, pictureBytes({1024, 768}, Qt::darkCyan));
    ASSERT_NE(editor, nullptr);
    editor->confirmCrop();
    // The count is asserted before pending is read below: the callback fills pending first and
    // then counts, so one change means that it has a value.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pendingChanges == 1 && !picker->isBusy(); }));
    const QImage cropped = QImage::fromData(*pending, "JPEG");
    EXPECT_EQ(cropped.size(), QSize(512, 512));
    EXPECT_EQ(picker->avatar()->image().cacheKey() != 0, true);
    EXPECT_LT(picker->avatar()->image().pixelColor(256, 256).red(), 60) << "the new photo is shown at once";
    EXPECT_TRUE(picker->busyOverlay()->isHidden());

    // A file that cannot be read ends the busy state without an editor.
    files->file = dir.filePath(QStringLiteral("gone.png"));
    // The sheet is opened directly because chooseFile would create the file, and this path must
    // not exist.
    ProfilePhotoActionSheet *sheet = openSheet(picker);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
    // The two earlier choices made two calls, so the third shows that the dialog has answered. The
    // busy flag alone would also be false before the choice had begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return files->calls == 3 && !picker->isBusy(); }));
    EXPECT_EQ(window->find<ImageCropEditorPage>(), nullptr);
    EXPECT_EQ(pendingChanges, 1);
}

// A picture of too many pixels, or a file that holds none, is refused with a message before any
// editor opens: the picker is free again and the photo is unchanged.
TEST_F(ProfilePhotoWidgetsTest, AHugeOrUnreadablePictureIsRefusedBeforeTheEditor)
{
    UserProfilePhotoPicker *picker = showPicker(std::nullopt);
    // 12000 × 8000 is 96 megapixels, well over the limit of 40, and it is claimed by the header
    // alone, so the refusal does not need the pixels. The second file is named .png but holds
    // other content, so it is the content that decides.
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {testsupport::pngHeaderClaiming(12000, 8000), QStringLiteral("The image is too large (12000 × 8000 pixels). Choose one of at most 40 megapixels.")},
        {QByteArrayLiteral("%PDF-1.4 no picture here"), LabelTranslation::translate(QStringLiteral("profile_photo_unreadable"))},
    };
    // Counts the choices made so far. It numbers the files, refused-0.png and refused-1.png, and
    // is the value that the dialog count must reach.
    int picks = 0;
    for (const auto &refused : cases) {
        const QString path = dir.filePath(QStringLiteral("refused-%1.png").arg(picks));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(refused.bytes);
        file.close();
        files->file = path;
        ProfilePhotoActionSheet *sheet = openSheet(picker);
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
        ++picks;
        // The dialog count is part of the condition because the picker is also free before the
        // choice starts.
        ASSERT_TRUE(testsupport::waitUntil([&] { return files->calls == picks && !picker->isBusy(); }));
        // The two messages differ, so waiting for the exact text cannot be satisfied by the toast
        // left from the case before.
        ASSERT_TRUE(testsupport::waitUntil([&] { return currentToastText() == refused.message; })) << currentToastText().toStdString();
        EXPECT_EQ(window->find<ImageCropEditorPage>(), nullptr);
    }
    // Neither refusal handed bytes to the form, so the photo it holds is unchanged.
    EXPECT_EQ(pendingChanges, 0);
}

} // namespace
