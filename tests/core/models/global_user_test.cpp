/*
 * Checks how a user is read from and written to a Firestore map. Reading is lenient about absent
 * or null fields, which take defaults, but strict about types, which throw. Writing leaves out the
 * verification flag unless it is set, and a user written with it must read back equal.
 */
#include "core/models/global_user.h"
#include "core/utils/format_exception.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

using cloud::MapValue;
using cloud::Value;

TEST(GlobalUserTest, AbsentKeysReadAsTheirDefaults)
{
    // Null reads like an absent key. The row with every key also carries updatedAt, which has no
    // effect on the resulting user.
    const struct {
        const char *name;
        MapValue data;
        GlobalUser expected;
    } rows[] = {
        {"empty document", {}, GlobalUser("u1", "", "", "modular_tank", true, false)},
        {"nulls", {{"companyId", nullptr}, {"isActive", nullptr}}, GlobalUser("u1", "", "", "modular_tank", true, false)},
        {"every key",
         {{"companyId", "c1"}, {"email", "a@b.tr"}, {"productId", "pool"}, {"isActive", false},
          {"emailVerificationRequired", true}, {"updatedAt", cloud::Timestamp()}},
         GlobalUser("u1", "c1", "a@b.tr", "pool", false, true)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GlobalUser::fromFirestore(QStringLiteral("u1"), row.data), row.expected);
    }
}

TEST(GlobalUserTest, AFieldOfTheWrongTypeIsAReadError)
{
    // Values are not converted: the number 1 is no boolean and "yes" is not true.
    const MapValue wrong[] = {
        {{"companyId", 12}},
        {{"email", true}},
        {{"productId", MapValue{}}},
        {{"isActive", "yes"}},
        {{"emailVerificationRequired", 1}},
    };
    for (const MapValue &data : wrong)
        EXPECT_THROW(GlobalUser::fromFirestore(QStringLiteral("u1"), data), FormatException);
}

TEST(GlobalUserTest, TheVerificationFlagIsWrittenOnlyWhenSet)
{
    const GlobalUser user(QStringLiteral("u1"), QStringLiteral("c1"), QStringLiteral("a@b.tr"));
    const MapValue plain = user.toFirestore();
    // Four keys, with neither the verification flag nor the user's id, which is why fromFirestore
    // takes the id separately. The product and the active flag come from the constructor's
    // defaults.
    EXPECT_EQ(plain, (MapValue{{"companyId", "c1"}, {"email", "a@b.tr"}, {"productId", "modular_tank"},
                               {"isActive", true}}));

    const GlobalUser founder = user.withEmailVerificationRequired(true);
    const MapValue withFlag = founder.toFirestore();
    // The four keys above plus the flag.
    EXPECT_EQ(withFlag.size(), 5u);
    EXPECT_EQ(withFlag.at("emailVerificationRequired"), Value(true));
    EXPECT_EQ(GlobalUser::fromFirestore(QStringLiteral("u1"), withFlag), founder);
    EXPECT_FALSE(user.emailVerificationRequired()) << "copies leave the original alone";
}

} // namespace
