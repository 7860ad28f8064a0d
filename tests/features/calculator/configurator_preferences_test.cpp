/*
 * Checks how the configurator's tank choices are stored, at two levels: the record's conversion to
 * and from JSON, which mends fields it cannot use, and the service that keeps the record's text in
 * the preferences file. The service tests share one fixture, which points the preferences store at
 * a temporary folder before the test body runs and resets the store afterwards.
 */
#include "features/calculator/models/tank_configurator_preferences_model.h"
#include "features/calculator/services/tank_configurator_preferences_service.h"

#include "core/stores/local_preferences.h"
#include "tests/support/test_support.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

// Text that does not parse gives an empty object here, so a typo in a case's JSON reads as the
// default record instead of raising an error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

using Record = TankConfiguratorPreferencesModel;

TEST(TankConfiguratorPreferencesModelTest, StoredRecordsAreBroughtIntoRange)
{
    struct Case {
        const char *json;
        Record expected;
    };
    // Fields: aFull, aHalf, bFull, bHalf, hFull, hHalf, isStainless, isOfficial.
    const QList<Case> cases = {
        {R"({"aFull": 25, "bFull": -1, "hFull": 4, "hHalf": true})",
         {20, false, 0, true, 3, true, true, false}},
        {R"({"hFull": 0})", {2, false, 2, false, 0, true, true, false}},
        {R"({"aFull": 2.5, "aHalf": 1})", {3, false, 2, false, 2, false, true, false}},
        {R"({"aFull": -2.5, "bFull": "7", "hFull": null})", {0, true, 2, false, 2, false, true, false}},
        {R"({"isStainless": false, "isOfficial": true, "hHalf": true, "hFull": 3})",
         {2, false, 2, false, 3, true, false, true}},
        {R"({"isStainless": 0, "isOfficial": "yes"})", {2, false, 2, false, 2, false, true, false}},
        {R"({"aFull": 1e300})", {20, false, 2, false, 2, false, true, false}},
    };
    // Whole counts are rounded, then bounded: 2.5 becomes 3, while -2.5 and 1e300 end at 0 and 20.
    // A count of 0 forces its half flag on, so no side has zero size. Height 4 with a half layer
    // becomes 3 with a half. Values of the wrong type, such as "7" or a 0 for a flag, give way to
    // the default.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Record::fromJson(object(c.json)), c.expected);
    }
}

TEST(TankConfiguratorPreferencesModelTest, TextKeepsTheKeyOrderAndReadsBack)
{
    // The zero width and the height of 3 both carry a half, so reading the record back has nothing
    // to correct.
    const Record record{3, true, 0, true, 3, true, false, true};
    EXPECT_EQ(record.toJsonText(),
              QStringLiteral("{\"aFull\":3,\"aHalf\":true,\"bFull\":0,\"bHalf\":true,\"hFull\":3,"
                             "\"hHalf\":true,\"isStainless\":false,\"isOfficial\":true}"));
    EXPECT_EQ(Record::fromJson(QJsonDocument::fromJson(record.toJsonText().toUtf8()).object()),
              record);
    EXPECT_EQ(Record::fromJson(record.toJson()), record);
}

class TankConfiguratorPreferencesServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        LocalPreferences::resetInstanceForTesting(dir_.path());
    }
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }

    // The folder is deleted with the fixture, which happens after TearDown has moved the store off
    // it.
    QTemporaryDir dir_;
};

TEST_F(TankConfiguratorPreferencesServiceTest, SavesAndLoadsThroughThePreferencesFile)
{
    auto &service = TankConfiguratorPreferencesService::instance();
    EXPECT_FALSE(service.loadNow());

    const Record record{4, false, 3, true, 3, true, false, true};
    service.saveNow(record);
    // A fresh process reads the same file.
    LocalPreferences::resetInstanceForTesting(dir_.path());
    EXPECT_EQ(service.loadNow(), record);
}

TEST_F(TankConfiguratorPreferencesServiceTest, UnreadableStoredValuesLoadAsNothing)
{
    auto &service = TankConfiguratorPreferencesService::instance();
    for (const char *stored : {"", "[1, 2]", "null", "{not json", "42"}) {
        SCOPED_TRACE(stored);
        LocalPreferences::instance().setString(QStringLiteral("configurator_state"),
                                               QString::fromLatin1(stored));
        EXPECT_FALSE(service.loadNow());
    }
    // A value of another type under the key is no record either.
    LocalPreferences::instance().setInt(QStringLiteral("configurator_state"), 5);
    EXPECT_FALSE(service.loadNow());
}

} // namespace
