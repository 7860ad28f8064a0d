/*
 * The company profile page is driven here as a user would drive it, against a stored document and
 * a faked file dialog. Each test signs in the owner, opens the page and waits for its save button,
 * then works on the fields and logo pickers. A file to pick is written to disk and handed over
 * through the shared picker, so reading, refusing and cropping run for real. Results are read from
 * the widgets, the draft profile, the toast or the store. A profile has to be seeded before the
 * page opens, since the form is filled while it loads.
 */
#include "common/crop_editor/image_crop_editor_page.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "engine/channel_registry.h"
#include "features/settings/widgets/offer_company_logo_picker.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/file_picker_channel.h"
#include "common/crop_editor/image_crop_editor_controller.h"
#include "tests/support/png_header.h"
#include "tests/features/settings/settings_ui_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace settings_tests;

namespace {

// The file dialog, answering with the file a test put there.
class FakeFilePicker : public plugins::FilePickerChannel {
public:
    // An empty path answers with an empty list, as a cancelled dialog would. The options are kept
    // so that a test can check which file types were asked for.
    QStringList pickFiles(const plugins::FilePickerOptions &options) override
    {
        lastOptions = options;
        ++calls;
        return file.isEmpty() ? QStringList{} : QStringList{file};
    }
    QString file;
    plugins::FilePickerOptions lastOptions;
    int calls = 0;
};

// The image is filled before it is encoded, because a new QImage holds undefined pixels.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Selecting everything first makes the typed text replace the old value instead of adding to it.
// An empty text sends no key at all and so leaves the field as it was.
void type(AppLabeledTextField *field, const QString &text)
{
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), text);
}

} // namespace

class OfferCompanyProfilePageTest : public SettingsUiFixture {
protected:
    void SetUp() override
    {
        SettingsUiFixture::SetUp();
        // The registry is one instance for the whole process, so the fake is served for each test
        // and withdrawn after it.
        engine::ChannelRegistry::instance().serve<plugins::FilePickerChannel>(
            QString::fromLatin1(plugins::channels::kFilePicker), picker);
    }
    void TearDown() override
    {
        engine::ChannelRegistry::instance().withdraw(QString::fromLatin1(plugins::channels::kFilePicker));
        SettingsUiFixture::TearDown();
    }

    // The page has no save button until its profile has loaded, so the button's presence is the
    // sign that the fields and logos can be read.
    OfferCompanyProfilePage *openLoaded()
    {
        auto *page = openPage<OfferCompanyProfilePage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(testsupport::waitUntil([page] { return page->saveButton() != nullptr; }));
        return page;
    }

    // The file object goes out of scope on return, which closes it and flushes the bytes, so the
    // path can be read at once.
    QString pickedFile(const QByteArray &bytes, const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    void seedProfile(const std::optional<QString> &leftLogo)
    {
        cloud::MapValue data{{QStringLiteral("companyName"), QStringLiteral("Demirtaş Tank")},
                             {QStringLiteral("address"), QStringLiteral("Organize Sanayi 4. Cadde No 12, Izmir")},
                             {QStringLiteral("phone"), QStringLiteral("+90 232 555 01 02")},
                             {QStringLiteral("contactLine"), QStringLiteral("info@demirtas.test")},
                             {QStringLiteral("taxOfficeInfo"), QStringLiteral("Karşıyaka VD 1234567890")},
                             {QStringLiteral("jurisdictionCity"), QStringLiteral("Izmir")}};
        if (leftLogo)
            data[QStringLiteral("leftLogoBase64")] = *leftLogo;
        succeed(store->doc(profilePath()).set(data));
    }

    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
};

// The stored details fill the form; an edit and a removed logo are saved, the logo field
// deleted from the document.
TEST_F(OfferCompanyProfilePageTest, LoadsAndSavesTheProfile)
{
    seedProfile(QString::fromLatin1(pngOf({480, 216}, Qt::darkBlue).toBase64()));
    signIn(QStringLiteral("owner@firm.test"));
    OfferCompanyProfilePage *page = openLoaded();
    // An assertion, since the lines below index the list: 0 is the company name and 5 the city of
    // jurisdiction.
    ASSERT_EQ(page->fields().size(), 6);
    EXPECT_EQ(page->fields().at(0)->text(), QStringLiteral("Demirtaş Tank"));
    EXPECT_EQ(page->fields().at(5)->text(), QStringLiteral("Izmir"));
    EXPECT_TRUE(page->leftLogoPicker()->hasLogo());
    EXPECT_FALSE(page->rightLogoPicker()->hasLogo());
    EXPECT_FALSE(page->saveButton()->isEnabled());

    // Spaces at the ends change nothing.
    type(page->fields().at(5), QStringLiteral(" Izmir "));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    type(page->fields().at(5), QStringLiteral("Manisa"));
    QTest::mouseClick(page->leftLogoPicker()->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(page->leftLogoPicker()->hasLogo());
    ASSERT_TRUE(page->saveButton()->isEnabled());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    waitForClosed<OfferCompanyProfilePage>();
    EXPECT_EQ(currentToastText(), QStringLiteral("Company profile saved."));

    const cloud::MapValue stored = storedDocument(profilePath());
    EXPECT_EQ(stored.at(QStringLiteral("jurisdictionCity")).toString(), QStringLiteral("Manisa"));
    // A count of zero means the key itself is gone; an empty string left in its place would fail
    // here.
    EXPECT_EQ(stored.count(QStringLiteral("leftLogoBase64")), 0u);
}

// A blank detail is refused under its field and nothing is written.
TEST_F(OfferCompanyProfilePageTest, RequiresEveryDetail)
{
    signIn(QStringLiteral("owner@firm.test"));
    OfferCompanyProfilePage *page = openLoaded();
    // No profile is seeded, so the form starts empty. Field 1 is left untouched and field 2 gets
    // three spaces: both count as blank and must show the same error.
    type(page->fields().at(0), QStringLiteral("Demirtas Tank"));
    type(page->fields().at(2), QStringLiteral("   "));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_EQ(page->fields().at(1)->displayedError(), QStringLiteral("Please enter a value"));
    EXPECT_EQ(page->fields().at(2)->displayedError(), QStringLiteral("Please enter a value"));
    EXPECT_TRUE(storedDocument(profilePath()).empty());
}

// A file that is no image is refused with a message before the crop editor; the side keeps its
// logo. A real image goes through the crop editor into a 480 × 216 logo.
TEST_F(OfferCompanyProfilePageTest, RefusesALogoThatIsNoImage)
{
    const QByteArray stored = pngOf({480, 216}, Qt::darkGreen);
    seedProfile(QString::fromLatin1(stored.toBase64()));
    signIn(QStringLiteral("owner@firm.test"));
    OfferCompanyProfilePage *page = openLoaded();
    OfferCompanyLogoPicker *left = page->leftLogoPicker();

    // The name ends in .png but the bytes do not start like a PNG, so the refusal has to come from
    // the content and not from the extension.
    picker->file = pickedFile(QByteArray("%PDF-1.4 not an image at all"), QStringLiteral("logo.png"));
    left->pick();
    ASSERT_TRUE(testsupport::waitUntil([] { return !currentToastText().isEmpty(); }));
    EXPECT_EQ(currentToastText(), QStringLiteral("This file is not an image that can be read. Please choose a PNG or JPEG logo."));
    EXPECT_EQ(window->find<ImageCropEditorPage>(), nullptr);
    EXPECT_FALSE(left->isProcessing());
    EXPECT_TRUE(left->hasLogo());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_TRUE(picker->lastOptions.allowedExtensions.contains(QStringLiteral("png")));

    // 800 × 400 is 2:1 while 480 × 216 is about 2.22:1, so the final size shows that the picture
    // was brought to the logo's own shape.
    picker->file = pickedFile(pngOf({800, 400}, Qt::red), QStringLiteral("red.png"));
    // The right side is used because it starts without a logo. The left one already has its stored
    // logo, so hasLogo() would prove nothing there.
    page->rightLogoPicker()->pick();
    ImageCropEditorPage *editor = nullptr;
    // The condition also stores the page it finds, so editor points to a crop editor that has
    // finished loading once the wait succeeds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (editor = window->find<ImageCropEditorPage>()) && !editor->isLoading(); }));
    editor->confirmCrop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->rightLogoPicker()->hasLogo() && !page->rightLogoPicker()->isProcessing(); }));
    const std::optional<QString> base64 = page->controller().buildDraftProfile().rightLogoBase64;
    ASSERT_TRUE(base64.has_value());
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(base64->toLatin1())).size(), QSize(480, 216));
}

// A logo of too many pixels is refused with its size before anything decodes it; a large one of
// a small file reaches the crop editor scaled down, and its logo comes out at 480 × 216.
TEST_F(OfferCompanyProfilePageTest, RefusesAHugeLogoAndScalesALargeOneBeforeTheEditor)
{
    signIn(QStringLiteral("owner@firm.test"));
    OfferCompanyProfilePage *page = openLoaded();
    OfferCompanyLogoPicker *left = page->leftLogoPicker();

    // 9000 × 5000 is 45 megapixels, over the limit of 40. Only the PNG header claims that size, so
    // the test needs no such picture in memory.
    picker->file = pickedFile(testsupport::pngHeaderClaiming(9000, 5000), QStringLiteral("wide.png"));
    left->pick();
    ASSERT_TRUE(testsupport::waitUntil([] { return !currentToastText().isEmpty(); }));
    EXPECT_EQ(currentToastText(), QStringLiteral("The image is too large (9000 × 5000 pixels). Choose one of at most 40 megapixels."));
    EXPECT_EQ(window->find<ImageCropEditorPage>(), nullptr);
    EXPECT_FALSE(left->isProcessing());
    EXPECT_FALSE(left->hasLogo());

    // 5600 × 5600 is 31.36 megapixels and so under the limit, and one flat colour compresses to a
    // small file. The editor then gets both sides reduced from 5600 to 2048.
    picker->file = pickedFile(pngOf({5600, 5600}, Qt::red), QStringLiteral("large.png"));
    left->pick();
    ImageCropEditorPage *editor = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (editor = window->find<ImageCropEditorPage>()) && !editor->isLoading(); }));
    EXPECT_EQ(editor->controller()->image().size(), QSize(2048, 2048));
    editor->confirmCrop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return left->hasLogo() && !left->isProcessing(); }));
    const std::optional<QString> base64 = page->controller().buildDraftProfile().leftLogoBase64;
    ASSERT_TRUE(base64.has_value());
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(base64->toLatin1())).size(), QSize(480, 216));
}

// A stored logo that does not decode shows the empty frame and is kept as it is.
TEST_F(OfferCompanyProfilePageTest, AStoredLogoThatDoesNotDecodeShowsTheEmptyFrame)
{
    seedProfile(QStringLiteral("bm90IGFuIGltYWdl"));
    signIn(QStringLiteral("owner@firm.test"));
    OfferCompanyProfilePage *page = openLoaded();
    EXPECT_FALSE(page->leftLogoPicker()->hasLogo());
    EXPECT_TRUE(page->leftLogoPicker()->emptyLabel()->isVisible());
    EXPECT_TRUE(page->leftLogoPicker()->removeButton()->isHidden());
    // hasLogo() speaks of what can be drawn, not of what is stored: the draft still carries the
    // text unchanged, so opening the page does not lose it.
    EXPECT_EQ(page->controller().buildDraftProfile().leftLogoBase64, QStringLiteral("bm90IGFuIGltYWdl"));
}
