/*
 * Checks the plain texts the announcement screens show: audience summaries, body previews, unread
 * badges, user names, dates and the message after a send. The tests call
 * AnnouncementDisplayFormatter and announcementSendResultMessage directly with fixed inputs,
 * mostly from tables, so no page or back end takes part. The expected texts depend on the current
 * LabelTranslation language, which is set for the whole process, so the fixture sets it before
 * each test and puts it back afterwards.
 */
#include "core/utils/firm_time.h"
#include "core/localization/label_translation.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_send_result_snack_bar.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace features;
using namespace features::announcements;

namespace {

class AnnouncementDisplayTexts : public ::testing::Test {
protected:
    // The tables below hold English texts, so a test that switches language must do so after its
    // English checks.
    void SetUp() override { LabelTranslation::setCurrentLanguage(QStringLiteral("en")); }
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

} // namespace

TEST_F(AnnouncementDisplayTexts, TargetingSummaryNamesTheAudienceAndTheResolvedCount)
{
    struct Case {
        AnnouncementTargeting targeting;
        int count;
        QString expected;
    };
    // The first number comes from the ids in the targeting, the second from the count passed in.
    // Four chosen ids with a count of 3 therefore read "4 users selected · 3 recipients"; neither
    // number is derived from the other.
    const QList<Case> cases = {
        {AnnouncementTargeting::everyone(), 5, "All users · 5 recipients"},
        {AnnouncementTargeting::users({"a", "b", "c", "d"}), 3, "4 users selected · 3 recipients"},
        // Each number takes its own noun.
        {AnnouncementTargeting::users({"a"}), 1, "1 user selected · 1 recipient"},
        {AnnouncementTargeting::users({"a"}), 0, "1 user selected · 0 recipients"},
        {AnnouncementTargeting::users({"a", "b"}), 1, "2 users selected · 1 recipient"},
        {AnnouncementTargeting::permissions({"createOrders", "isManager"}), 2,
         "Permissions: Create Orders, Manager · 2 recipients"},
        // A name outside the table has no translation and is dropped; nothing left names the audience.
        {AnnouncementTargeting::permissions({"unknownFlag"}), 1, "1 recipient"},
        {AnnouncementTargeting::permissions({}), 7, "7 recipients"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnnouncementDisplayFormatter::targetingSummaryLabel(c.count, c.targeting), c.expected) << c.expected.toStdString();

    // German and Turkish nouns do not change after one.
    const QList<std::pair<QString, QString>> single = {{"de", "1 Benutzer ausgewählt · 1 Empfänger"}, {"tr", "1 kullanıcı seçildi · 1 alıcı"}};
    // The language stays switched after the loop, so English checks cannot follow it in this test;
    // TearDown sets "tr" whatever the last entry was.
    for (const auto &[language, expected] : single) {
        LabelTranslation::setCurrentLanguage(language);
        EXPECT_EQ(AnnouncementDisplayFormatter::targetingSummaryLabel(1, AnnouncementTargeting::users({"a"})), expected);
    }
}

TEST_F(AnnouncementDisplayTexts, PreviewBadgeNameAndDate)
{
    // Eighty characters is the longest preview that is kept whole, so the cases sit at and just
    // over that edge.
    const QString eighty(80, QLatin1Char('x'));
    // The raw text has 83 characters, but the outer white space is removed before the length is
    // measured, so the 80 left are not cut.
    EXPECT_EQ(AnnouncementDisplayFormatter::bodyPreview(QStringLiteral("  ") + eighty + QStringLiteral("\n")), eighty);
    // At 81 characters the first 80 are kept and the ellipsis is added on top, giving 81
    // characters in the result.
    EXPECT_EQ(AnnouncementDisplayFormatter::bodyPreview(eighty + QStringLiteral("y")), eighty + QStringLiteral("…"));
    // The cut is trimmed again before the ellipsis.
    EXPECT_EQ(AnnouncementDisplayFormatter::bodyPreview(QString(79, QLatin1Char('x')) + QStringLiteral("  tail")),
              QString(79, QLatin1Char('x')) + QStringLiteral("…"));

    // Zero and negative counts give an empty text, and 99 is the last count shown as a number;
    // from 100 on the text stays "99+".
    const QList<std::pair<int, QString>> badges = {{-1, ""}, {0, ""}, {1, "1"}, {7, "7"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
    for (const auto &[count, text] : badges)
        EXPECT_EQ(AnnouncementDisplayFormatter::unreadBadgeText(count), text) << count;

    // A name is trimmed before use. One that is blank after trimming (u2) or missing from the map
    // (u3) falls back to the user id, so the result is not empty for a known id.
    const QMap<QString, QString> names = {{"u1", "  Ayla Kaya "}, {"u2", "   "}};
    EXPECT_EQ(AnnouncementDisplayFormatter::resolveUserName("u1", names), "Ayla Kaya");
    EXPECT_EQ(AnnouncementDisplayFormatter::resolveUserName("u2", names), "u2");
    EXPECT_EQ(AnnouncementDisplayFormatter::resolveUserName("u3", names), "u3");

    // The moment is built at the firm's own offset, so the expected 09:05 does not depend on the
    // time zone of the computer running the test. Day 7 and month 3 differ, which shows the
    // swapped order between "en" and the other two languages.
    const QDateTime moment(QDate(2026, 3, 7), QTime(9, 5), QTimeZone(int(core::FirmTime::kOffsetSeconds)));
    EXPECT_EQ(AnnouncementDisplayFormatter::formatDateTime(moment, "en"), "03/07/2026 09:05");
    EXPECT_EQ(AnnouncementDisplayFormatter::formatDateTime(moment, "tr"), "07.03.2026 09:05");
    EXPECT_EQ(AnnouncementDisplayFormatter::formatDateTime(moment, "de"), "07.03.2026 09:05");
    // With no sent date the created date is used. No language is passed here, so the month-first
    // form comes from the English set in SetUp.
    EXPECT_EQ(AnnouncementDisplayFormatter::sentOrCreatedDateText(std::nullopt, moment), "03/07/2026 09:05");
    EXPECT_EQ(AnnouncementDisplayFormatter::sentOrCreatedDateText(std::nullopt, std::nullopt), "");
}

TEST_F(AnnouncementDisplayTexts, SendResultMessageFollowsTheVerdict)
{
    // The first five fields are the arguments of announcementSendResultMessage in call order; the
    // last two are the expected message.
    struct Case {
        int delivered;
        std::optional<QString> reason;
        bool failed;
        bool partial;
        int skipped;
        QString text;
        AppSnackBarType type;
    };
    // A failed send takes its text from the reason, and a reason without a text of its own gives
    // the general "try again" message. Partial and full deliveries add a sentence about skipped
    // users only when skipped is above zero: 5 delivered with 0 skipped ends after the device
    // count, 1 delivered with 1 skipped does not.
    const QList<Case> cases = {
        {0, "send_interval_not_elapsed", true, false, 0,
         "Less than 5 minutes have passed since the last announcement. Please try again shortly.", AppSnackBarType::alert},
        // A refused send never mentions recipients without a device.
        {0, "no_recipients", true, false, 4, "The announcement could not be sent. Please try again.", AppSnackBarType::alert},
        {3, std::nullopt, false, true, 2,
         "The announcement could not be delivered to some devices. 2 users have no registered device.", AppSnackBarType::alert},
        {5, std::nullopt, false, false, 0, "Announcement sent to 5 devices.", AppSnackBarType::info},
        {1, std::nullopt, false, false, 1, "Announcement sent to 1 device. 1 user has no registered device.",
         AppSnackBarType::info},
    };
    for (const Case &c : cases) {
        const AnnouncementSendResultMessage message =
            announcementSendResultMessage(c.delivered, c.reason, c.failed, c.partial, c.skipped);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.type, c.type) << c.text.toStdString();
    }
}
