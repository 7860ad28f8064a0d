/*
 * Tests the preferences store against its file on disk. A test writes through the store or puts
 * raw bytes in the file, then reopens it as a new process would and checks what can be read. The
 * failure cases check that a damaged file is kept as a copy, and that a refused write throws and
 * changes neither the stored file nor the values in memory.
 */
#include "core/stores/local_preferences.h"
#include "core/stores/local_preferences_exception.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace core;

namespace {

class LocalPreferencesTest : public ::testing::Test {
protected:
    // Lets go of the temporary folder before dir_, a member, is destroyed and deletes it.
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }

    // The store as the next process start would see it.
    LocalPreferences &reopen()
    {
        LocalPreferences::resetInstanceForTesting(dir_.path());
        return LocalPreferences::instance();
    }

    // A failed ASSERT leaves this helper but not the test that called it. The file is closed when
    // the function returns, so a reopen afterwards sees all the bytes.
    void writeRaw(const QByteArray &bytes)
    {
        QFile file(QDir(dir_.path()).filePath(LocalPreferences::fileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives bare file names, which callers have to join with the folder's path.
    QStringList corruptCopies() const
    {
        return QDir(dir_.path()).entryList({LocalPreferences::fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    }

    QTemporaryDir dir_;
};

TEST_F(LocalPreferencesTest, TypedValuesSurviveARestartAndOtherTypesReadAsUnreadable)
{
    LocalPreferences &prefs = reopen();
    prefs.setBool(QStringLiteral("b"), true);
    // This is 2^53 + 1; on a way through a double it would come back as 9007199254740992.
    prefs.setInt(QStringLiteral("i"), 9007199254740993LL); // beyond a double's exact integers
    prefs.setDouble(QStringLiteral("d"), 41.24);
    // A double without a fraction can be read back as an integer too, whereas 41.24 gives no
    // integer.
    prefs.setDouble(QStringLiteral("whole"), 1080);
    prefs.setString(QStringLiteral("s"), QStringLiteral("Büküm"));
    prefs.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()});

    LocalPreferences &again = reopen();
    EXPECT_EQ(again.getBool(QStringLiteral("b")), true);
    EXPECT_EQ(again.getInt(QStringLiteral("i")), 9007199254740993LL);
    EXPECT_EQ(again.getDouble(QStringLiteral("d")), 41.24);
    EXPECT_EQ(again.getDouble(QStringLiteral("whole")), 1080.0);
    EXPECT_EQ(again.getInt(QStringLiteral("whole")), 1080);
    EXPECT_EQ(again.getString(QStringLiteral("s")), QStringLiteral("Büküm"));
    EXPECT_EQ(again.getStringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QString()}));

    // Present but of another type: no value, yet the key is there.
    EXPECT_TRUE(again.containsKey(QStringLiteral("s")));
    EXPECT_EQ(again.getStringList(QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(again.getString(QStringLiteral("l")), std::nullopt);
    EXPECT_EQ(again.getInt(QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(again.getBool(QStringLiteral("i")), std::nullopt);
    EXPECT_FALSE(again.containsKey(QStringLiteral("missing")));
    EXPECT_EQ(again.getDouble(QStringLiteral("missing")), std::nullopt);
}

TEST_F(LocalPreferencesTest, ListWithANonTextItemIsNotAListOfText)
{
    // One number among the texts makes the whole list unreadable; it is neither skipped nor turned
    // into text.
    writeRaw(R"({"l": ["a", 1]})");
    LocalPreferences &prefs = reopen();
    EXPECT_TRUE(prefs.containsKey(QStringLiteral("l")));
    EXPECT_EQ(prefs.getStringList(QStringLiteral("l")), std::nullopt);
}

TEST_F(LocalPreferencesTest, RemoveAndBatchWrites)
{
    LocalPreferences &prefs = reopen();
    prefs.setValues({{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}, {QStringLiteral("c"), true}});
    prefs.remove(QStringList{QStringLiteral("a"), QStringLiteral("c")});
    LocalPreferences &again = reopen();
    EXPECT_EQ(again.keys(), QStringList{QStringLiteral("b")});
    // Cleared through the reopened store and checked through another one, which shows that the
    // clearing reached the file.
    again.clear();
    EXPECT_TRUE(reopen().keys().isEmpty());
}

TEST_F(LocalPreferencesTest, CorruptFileIsMovedAsideAndNeverOverwritten)
{
    const QByteArray garbage = "{\"app_locale\": \"de\", ";
    // The first text is cut off. The second is valid JSON, but an array where the store needs an
    // object, and is treated as damaged as well.
    for (const QByteArray &bad : {garbage, QByteArray("[1, 2]")}) {
        SCOPED_TRACE(bad.toStdString());
        // Copies from the round before would spoil the count of one below.
        for (const QString &old : corruptCopies())
            QFile::remove(QDir(dir_.path()).filePath(old));
        writeRaw(bad);

        LocalPreferences &prefs = reopen();
        EXPECT_FALSE(prefs.containsKey(QStringLiteral("app_locale")));
        EXPECT_TRUE(prefs.keys().isEmpty());

        const QStringList copies = corruptCopies();
        ASSERT_EQ(copies.size(), 1);
        QFile copy(QDir(dir_.path()).filePath(copies.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bad);

        // Writing afterwards creates a fresh, valid file and keeps the damaged copy.
        prefs.setString(QStringLiteral("app_locale"), QStringLiteral("tr"));
        EXPECT_EQ(reopen().getString(QStringLiteral("app_locale")), QStringLiteral("tr"));
        // Still one: reopening the newly written file must not set aside a second copy.
        EXPECT_EQ(corruptCopies().size(), 1);
    }
}

TEST_F(LocalPreferencesTest, FailedWriteRaisesAndKeepsTheFormerValues)
{
    // A folder that cannot be created: its parent is a plain file.
    const QString blocker = QDir(dir_.path()).filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A separate object, not the shared instance. Creating it on an impossible path doesn't throw;
    // the first write does.
    LocalPreferences prefs(QDir(blocker).filePath(QStringLiteral("prefs")));
    EXPECT_THROW(prefs.setInt(QStringLiteral("n"), 1), LocalPreferencesException);
    // The value must not stay in memory after the failed write, or this run would see a setting
    // that the next one lacks.
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("n")));

    // JSON cannot hold NaN: refused rather than stored as something that reads back differently.
    LocalPreferences &valid = reopen();
    EXPECT_THROW(valid.setDouble(QStringLiteral("nan"), std::nan("")), LocalPreferencesException);
    EXPECT_FALSE(reopen().containsKey(QStringLiteral("nan")));
}

TEST_F(LocalPreferencesTest, AFullDiskNeverEmptiesThePreferences)
{
    LocalPreferences &prefs = reopen();
    prefs.setString(QStringLiteral("app_locale"), QStringLiteral("de"));
    const QString file = QDir(dir_.path()).filePath(LocalPreferences::fileName());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    // Closed before the store tries to replace the file, and opened again below to read what is
    // there then.
    saved.close();
    {
        // Room for the file as it is, not for the file with a long note in it.
        testsupport::FileSizeLimit disk(before.size() + 64);
        EXPECT_THROW(prefs.setString(QStringLiteral("note"), QString(4096, QLatin1Char('n'))), LocalPreferencesException);
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The same bytes as before show that the old file wasn't cut short on the way to the failure.
    EXPECT_EQ(saved.readAll(), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{LocalPreferences::fileName()}) << "no half-written copy left";
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("note")));
    EXPECT_EQ(reopen().getString(QStringLiteral("app_locale")), QStringLiteral("de"));
}

} // namespace
