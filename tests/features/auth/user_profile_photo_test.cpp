/*
 * Covers what stands in for a user's picture and what becomes of a real one: initials and a
 * background colour taken from the name, and a service that turns image bytes into the Base64 text
 * of a square JPEG. Test images are painted and encoded in memory. Initials depend on the
 * application language, so their fixture swaps the shared settings for temporary ones. The last
 * test writes to a user's record as that user and reads it back through the fixture's own store,
 * so there the back end's rules decide.
 */
#include "features/auth/backend/account_access_rules.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/auth_errors.h"
#include "features/auth/constants/user_profile_photo_constants.h"
#include "features/auth/services/user_profile_photo_service.h"
#include "features/auth/utils/profile_initials_from_name.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QBuffer>
#include <QImage>

using namespace core;

namespace accounts {
namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into the array, so the bytes are complete once save returns, without
    // closing the buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray picture(QSize size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    // One flat colour, whose blue of 160 the edge check on the finished JPEG relies on.
    image.fill(QColor(20, 90, 160));
    return encoded(image, format);
}

// A settings store on temporary preferences, in the language a case asks for.
class ProfileInitialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences are replaced before the settings that rest on them; TearDown goes the other
        // way round, so settings never outlive their store.
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        AppSettings::resetInstanceForTesting();
    }
    void TearDown() override
    {
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
    }
    // Being a member, the directory still exists during TearDown and is removed only when the
    // fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ProfileInitialsTest, InitialsFollowTheWordsAndTheLanguage)
{
    struct Case {
        const char *language;
        QString name;
        // A name without any word gives no value at all, not an empty string.
        std::optional<QString> initials;
    };
    // It takes two UTF-16 units in a QString, so code that cut the name by QChar would keep half a
    // letter.
    const QString gothicA = QString::fromUcs4(U"\U00010330"); // a letter outside the basic plane
    const Case cases[] = {
        {"en", QStringLiteral("ada lovelace"), QStringLiteral("AL")},
        {"en", QStringLiteral("  ada  "), QStringLiteral("AD")},
        {"en", QStringLiteral("a"), QStringLiteral("A")},
        {"en", QStringLiteral("Ada Byron Lovelace"), QStringLiteral("AL")},
        {"en", QStringLiteral("ada   lovelace"), QStringLiteral("AL")},
        // Only the plain space separates words.
        {"en", QStringLiteral("ada\tlovelace"), QStringLiteral("AD")},
        {"tr", QStringLiteral("ışık irmak"), QStringLiteral("Iİ")},
        {"en", QStringLiteral("ışık irmak"), QStringLiteral("II")},
        {"en", gothicA + QStringLiteral("da"), gothicA + QStringLiteral("D")},
        {"en", gothicA, gothicA},
        {"en", QStringLiteral("x ") + gothicA + QStringLiteral("b"), QStringLiteral("X") + gothicA},
        {"en", QString(), std::nullopt},
        {"en", QStringLiteral("    "), std::nullopt},
    };
    for (const Case &c : cases) {
        // Set before each call, because the capitals follow the current language.
        AppSettings::instance().setLocale(QString::fromLatin1(c.language));
        EXPECT_EQ(profileInitialsFromName(c.name), c.initials) << c.language << " " << c.name.toStdString();
    }
}

TEST(UserProfilePhotoConstantsTest, TheColourComesFromTheNameAloneWhateverItsCaseAndBlanks)
{
    // "ada": 97 + 100 + 97 = 294, 294 mod 8 = 6; "ab": 97 + 98 = 195, 195 mod 8 = 3. Teal (3) and
    // cyan (7) are a shade deeper than the rest, for white initials to read on them.
    struct Case {
        QString name;
        QColor colour;
    };
    // A blank name sums to 0 and so shares colour 0 with "h". For ASCII letters case cannot move
    // the index: capitals lie 32 lower, a multiple of 8, so "ADA" as written gives 65 + 68 + 65 =
    // 198, and 198 mod 8 is 6 as well.
    const Case cases[] = {
        {QStringLiteral("Ada"), QColor(0x93, 0x33, 0xEA)},
        {QStringLiteral("  ADA "), QColor(0x93, 0x33, 0xEA)},
        {QStringLiteral("ada"), QColor(0x93, 0x33, 0xEA)},
        {QStringLiteral("AB"), QColor(0x0F, 0x76, 0x6E)},
        {QString(), QColor(0x2E, 0x45, 0x68)},
        {QStringLiteral("   "), QColor(0x2E, 0x45, 0x68)},
        {QStringLiteral("h"), QColor(0x2E, 0x45, 0x68)}, // 104 mod 8 = 0
        {QStringLiteral("o"), QColor(0x0E, 0x74, 0x90)}, // 111 mod 8 = 7
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserProfilePhotoConstants::initialsBackground(c.name), c.colour) << c.name.toStdString();
}

TEST(UserProfilePhotoServiceTest, PicturesBecomeSquareJpegsAndUndecodableBytesAreRefused)
{
    const UserProfilePhotoService &service = UserProfilePhotoService::instance();
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // The sources are already at the target size, wider than high, and far higher than wide; all
    // must end as 512 x 512.
    const Case cases[] = {
        {"a 512 x 512 PNG", picture({512, 512})},
        {"a 1024 x 768 picture", picture({1024, 768}, "JPEG")},
        {"a narrow picture", picture({40, 300})},
    };
    for (const Case &c : cases) {
        const QString text = valueOf(service.encodePhotoBase64(c.bytes));
        // With this option a stray character yields an empty array, which fails the next check,
        // where the default would skip it silently.
        const QByteArray jpeg = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << c.what;
        const QImage image = QImage::fromData(jpeg, "JPEG");
        EXPECT_EQ(image.size(), QSize(512, 512)) << c.what;
        // The picture fills the square: no white band where a narrow picture left room.
        EXPECT_LT(qAbs(image.pixelColor(2, 256).blue() - 160), 24) << c.what;
    }

    // Nothing, another format, and a PNG cut after 40 bytes: its signature and header are whole
    // but the pixels are missing, so looking at the first bytes alone would not catch it.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("%PDF-1.4 not a picture"), picture({64, 64}).left(40)})
        EXPECT_EQ(failureText(service.encodePhotoBase64(bytes)), QStringLiteral("UserProfilePhotoUndecodableException"));
}

TEST(UserProfilePhotoServiceTest, PreparedBytesUpToTheLimitAreEncoded)
{
    // Filler that is no picture at all: encodePrepared checks the size and does not decode.
    // 750,000 bytes divide by three, so the Base64 text is exactly 1,000,000 characters without
    // padding.
    const QByteArray atLimit(UserProfilePhotoService::kMaxBytes, '\x7f');
    EXPECT_EQ(UserProfilePhotoService::kMaxBytes, 750'000);
    EXPECT_EQ(UserProfilePhotoService::encodePrepared(atLimit), QString::fromLatin1(atLimit.toBase64()));
    EXPECT_THROW(UserProfilePhotoService::encodePrepared(atLimit + '\x7f'), UserProfilePhotoTooLargeException);
    // The back end takes the text of the largest photo.
    EXPECT_LE(UserProfilePhotoService::encodePrepared(atLimit).size(), features::auth::AccountAccessRules::kMaxPhotoBase64Length);
}

// The photo a user stores reaches its record only in the form the service prepares; what a
// hostile client writes instead is refused by the back end.
class ProfilePhotoRulesTest : public AccountsFixture {};

TEST_F(ProfilePhotoRulesTest, OnlyAPreparedPhotoAndAWebAddressAreStored)
{
    const auto [firm, owner] = registerFirm(QStringLiteral("owner@photo.test"));
    const QString clerk = addStaff(firm, QStringLiteral("clerk@photo.test"));
    // The writes below must be made as the clerk, since the record they touch is the clerk's own.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("clerk@photo.test"), QString::fromLatin1(kPassword)));
    cloud::DocumentStore client = FirebaseService::instance().firestore();
    const QString own = QStringLiteral("companies/%1/users/%2").arg(firm, clerk);
    // Merging leaves the other fields alone, so photo and address can be tested in turn on one
    // record. The result is the error code, or an empty string when the write went through.
    auto write = [&](const cloud::MapValue &data) { return failureText(client.doc(own).set(data, cloud::SetOptions::merge())); };

    const QString prepared = valueOf(UserProfilePhotoService::instance().encodePhotoBase64(picture({900, 700})));
    EXPECT_EQ(write({{"profilePhotoBase64", prepared}}), QString());
    EXPECT_EQ(write({{"profilePhotoBase64", QString::fromLatin1(QByteArray("%PDF-1.4 not a picture").toBase64())}}), QStringLiteral("permission-denied"));
    // A perfectly readable picture, refused because it is a small PNG that never went through the
    // service.
    EXPECT_EQ(write({{"profilePhotoBase64", QString::fromLatin1(picture({64, 64}).toBase64())}}), QStringLiteral("permission-denied"));
    EXPECT_EQ(write({{"profilePhotoUrl", "http://photos.example.com/clerk.jpg"}}), QString());
    EXPECT_EQ(write({{"profilePhotoUrl", "file:///home/clerk/me.jpg"}}), QStringLiteral("permission-denied"));
    EXPECT_EQ(write({{"profilePhotoUrl", "ftp://photos.example.com/clerk.jpg"}}), QStringLiteral("permission-denied"));

    // On both fields the refused writes came after an accepted one, so finding the accepted values
    // here proves the refusals left no trace.
    const cloud::MapValue stored = valueOf(store->doc(own).get()).data();
    EXPECT_EQ(stored.at(QStringLiteral("profilePhotoBase64")).toString(), prepared);
    EXPECT_EQ(stored.at(QStringLiteral("profilePhotoUrl")).toString(), QStringLiteral("http://photos.example.com/clerk.jpg"));
}

} // namespace
} // namespace accounts
