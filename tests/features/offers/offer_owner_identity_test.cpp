#include "features/offers/domain/offer_visibility.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/offers/offer_fixtures.h"

#include <gtest/gtest.h>

using namespace offerfixtures;

// Ownership with nobody signed in to the back end: the user record's id is the owner id.
TEST(OfferOwnerIdentityTest, WithoutAnAccountTheUserIdOwns)
{
    EXPECT_EQ(OfferOwnerIdentity::currentOwnerId(user("u1")), "u1");
    EXPECT_FALSE(OfferOwnerIdentity::currentOwnerId(std::nullopt).has_value());
    EXPECT_TRUE(OfferOwnerIdentity::matchesViewer(QStringLiteral("u1"), user("u1")));
    EXPECT_FALSE(OfferOwnerIdentity::matchesViewer(QStringLiteral("u2"), user("u1")));
    EXPECT_FALSE(OfferOwnerIdentity::matchesViewer(std::nullopt, user("u1")));
    // An empty creator id never matches, not even a user with an empty id.
    EXPECT_FALSE(OfferOwnerIdentity::matchesViewer(QString(), user(QString())));
}

class OfferOwnerAccountTest : public accounts::AccountsFixture {};

// Signed in to the back end, the account's uid owns, whatever the user record's id.
TEST_F(OfferOwnerAccountTest, SignedInAccountUidOwns)
{
    const auto [company, founderUid] = registerFirm(QStringLiteral("founder@firm.example"));
    (void)company;
    accounts::valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("founder@firm.example"), QString::fromLatin1(kPassword)));

    const auth::AppUser recordOnly = user("record-id");
    EXPECT_EQ(OfferOwnerIdentity::currentOwnerId(recordOnly), founderUid);
    EXPECT_EQ(OfferOwnerIdentity::currentOwnerId(std::nullopt), founderUid);
    EXPECT_TRUE(OfferOwnerIdentity::matchesViewer(founderUid, recordOnly));
    EXPECT_TRUE(OfferOwnerIdentity::matchesViewer(QStringLiteral("record-id"), recordOnly));
    EXPECT_FALSE(OfferOwnerIdentity::matchesViewer(QStringLiteral("someone-else"), recordOnly));

    Offer offer = plainOffer();
    offer.createdByUserId = founderUid;
    EXPECT_TRUE(OfferVisibility::canViewOffer(offer, recordOnly));
}
