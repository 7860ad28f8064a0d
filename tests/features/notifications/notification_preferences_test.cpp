/*
 * Checks the preferences value without a store: reading it from a document's fields, writing it
 * back and changing one flag at a time. A missing document, an absent flag and a null flag read as
 * on, while a flag of another type throws.
 */
#include "features/notifications/domain/notification_preferences.h"

#include "core/utils/format_exception.h"

#include <gtest/gtest.h>

using namespace core;
using namespace features;
using namespace features::notifications;

TEST(NotificationPreferencesTest, MissingDocumentOrFieldsReadAsOn)
{
    EXPECT_EQ(NotificationPreferences::fromFirestore(std::nullopt), NotificationPreferences(true, true, true, true));
    EXPECT_EQ(NotificationPreferences::fromFirestore(cloud::MapValue{}), NotificationPreferences());

    // The unrelated field holds a number and does no harm; only the known flags must have the
    // right type.
    const cloud::MapValue onlyOrdersOff{{QStringLiteral("orders"), false}, {QStringLiteral("somethingElse"), 3}};
    EXPECT_EQ(NotificationPreferences::fromFirestore(onlyOrdersOff), NotificationPreferences(false, true, true, true));
    const cloud::MapValue nullFlag{{QStringLiteral("productionStages"), cloud::Value()}};
    EXPECT_TRUE(NotificationPreferences::fromFirestore(nullFlag).productionStages());
}

TEST(NotificationPreferencesTest, AFlagOfAnotherTypeFailsTheRead)
{
    const cloud::MapValue textFlag{{QStringLiteral("orderRevisions"), QStringLiteral("false")}};
    EXPECT_THROW(NotificationPreferences::fromFirestore(textFlag), FormatException);
}

TEST(NotificationPreferencesTest, CopiesReplaceOneFlagAndRoundTrip)
{
    const NotificationPreferences prefs;
    // Each round starts from the all-on defaults, so `changed` differs from `prefs` in a single
    // flag.
    for (NotificationPreferenceKey key : kNotificationPreferenceKeys) {
        const NotificationPreferences changed = prefs.copyWithKey(key, false);
        EXPECT_FALSE(changed.value(key));
        EXPECT_NE(changed, prefs);
        EXPECT_EQ(changed.copyWithKey(key, true), prefs) << "switching back leaves no change";
        EXPECT_EQ(NotificationPreferences::fromFirestore(changed.toFirestore()), changed);
        // All four flags are written even though one changed.
        EXPECT_EQ(changed.toFirestore().size(), 4u);
        EXPECT_TRUE(changed.toFirestore().contains(NotificationPreferences::fieldName(key)));
    }
}
