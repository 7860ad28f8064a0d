/*
 * Checks how a stored map of mail settings and a separately passed password become the values used
 * for sending. One test starts from a complete map, varies one entry at a time and reads the
 * result through fromFirestore, canSend and problem.
 */
#include "features/offers/backend/offer_archive_smtp_settings.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;

namespace {

// The host carries blanks on purpose, so reading has to trim it, and useSsl and
// ignoreBadCertificate are left out so that their defaults show.
cloud::MapValue complete()
{
    return {{"enabled", true},
            {"smtpHost", " mail.a.test "},
            {"smtpPort", 587},
            {"smtpUsername", "archive@a.test"},
            {"fromEmail", "archive@a.test"},
            {"recipientEmails", cloud::ArrayValue{"books@a.test"}}};
}

// The stored settings read as the settings page writes them; what the back end then sends with.
TEST(OfferArchiveSmtpSettingsTest, StoredValuesReadWithTheirDefaults)
{
    struct Case {
        const char *name;
        cloud::Value port;
        qint64 expected;
    };
    // A fraction is cut, not rounded: 465.9 gives 465.
    for (const Case &c : {Case{"text", "2525", 2525}, Case{"unparsable text", "abc", 587}, Case{"fraction", 465.9, 465},
                          Case{"missing", cloud::Value(), 587}, Case{"integer", 65535, 65535}}) {
        cloud::MapValue config = complete();
        // The key has to go, because complete() already holds 587 and would hide whether the
        // default was applied.
        if (c.port.isNull())
            config.erase(QStringLiteral("smtpPort"));
        else
            config[QStringLiteral("smtpPort")] = c.port;
        const auto s = OfferArchiveSmtpSettings::fromFirestore(config, QStringLiteral("pw"));
        EXPECT_EQ(s.smtpPort, c.expected) << c.name;
        EXPECT_TRUE(s.canSend()) << c.name << ": " << s.problem().toStdString();
    }

    cloud::MapValue config = complete();
    // Trimmed, emptied of blanks and non-texts, three entries leave one recipient.
    config[QStringLiteral("recipientEmails")] = cloud::ArrayValue{" books@a.test ", "", 5};
    const auto s = OfferArchiveSmtpSettings::fromFirestore(config, QStringLiteral("  keeps its blanks "));
    EXPECT_EQ(s.recipientEmails, QStringList{QStringLiteral("books@a.test")});
    EXPECT_EQ(s.smtpHost, QStringLiteral("mail.a.test"));
    // Unlike the host, the password is taken unchanged.
    EXPECT_EQ(s.smtpPassword, QStringLiteral("  keeps its blanks "));
    EXPECT_FALSE(s.useSsl);
    EXPECT_FALSE(s.ignoreBadCertificate);
    // The test message may be tried before the sending is switched on; the archive may not.
    config[QStringLiteral("enabled")] = false;
    EXPECT_FALSE(OfferArchiveSmtpSettings::fromFirestore(config, QStringLiteral("pw")).canSend());
    EXPECT_TRUE(OfferArchiveSmtpSettings::fromFirestore(config, QStringLiteral("pw")).problem(false).isEmpty());
}

} // namespace
