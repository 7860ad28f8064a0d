/*
 * Checks the settings document template against a stored document, with a one-field record in
 * place of a real model. document() builds a template object whose callback supplies the document
 * reference or nothing, depending on signedIn_, while stored() goes to the same path directly to
 * seed and inspect it. firstWatched() turns the listener's callback into a plain return value, so
 * fetch and watch can be held to the same expectations.
 */
#include "tests/core/support/settings_store_fixture.h"

#include "cloud/documents/set_options.h"
#include "core/services/firm_settings_document.h"

#include <gtest/gtest.h>

namespace {

// The smallest record a settings document can hold, so the template is tested apart from the
// models that use it.
struct Note {
    QString text;

    static Note fromFirestore(const cloud::MapValue &data)
    {
        // Data without the text key still gives a Note, with a null text, instead of failing.
        const auto it = data.find(QStringLiteral("text"));
        return Note{it == data.end() ? QString() : it->second.toString()};
    }
};

class FirmSettingsDocumentTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        useBackEnd();
    }

    cloud::DocumentReference stored() { return deviceDb().doc(QStringLiteral("companies/c1/notes/settings")); }

    // The document while `signedIn` is true, as a tenant's document is while one is signed in.
    FirmSettingsDocument<Note> document()
    {
        // The lambda reads signedIn_ when the template asks for the reference and holds this, so
        // the returned object must not outlive the fixture.
        return FirmSettingsDocument<Note>([this]() -> std::optional<cloud::DocumentReference> {
            if (!signedIn_)
                return std::nullopt;
            return stored();
        });
    }

    // What one watch of the document delivers first.
    std::optional<Note> firstWatched()
    {
        // Two levels are needed: the outer one says that the callback ran, the inner one whether
        // it brought a record. A missing document sets the outer one with nothing inside.
        std::optional<std::optional<Note>> delivered;
        std::optional<cloud::ListenerRegistration> registration =
            document().watch([&delivered](const std::optional<Note> &note) { delivered = note; }, {});
        EXPECT_TRUE(registration);
        if (!registration)
            return std::nullopt;
        EXPECT_TRUE(testsupport::waitUntil([&delivered] { return delivered.has_value(); }));
        // The callback writes to a local variable by reference, so the listener has to go before
        // this method returns.
        registration->remove();
        return delivered.value_or(std::nullopt);
    }

    bool signedIn_ = true;
};

TEST_F(FirmSettingsDocumentTest, WithoutATenantNothingIsReadWrittenOrWatched)
{
    resultOf(stored().set({{QStringLiteral("text"), QStringLiteral("kept")}}));
    signedIn_ = false;

    EXPECT_FALSE(resultOf(document().fetch()));
    EXPECT_FALSE(resultOf(document().save({{QStringLiteral("text"), QStringLiteral("lost")}})));
    EXPECT_FALSE(resultOf(document().save({{QStringLiteral("text"), QStringLiteral("lost")}},
                                          FirmDocument::Access::write)));
    EXPECT_FALSE(document().watch([](const std::optional<Note> &) {}, {}));

    const cloud::MapValue data = resultOf(stored().get()).data();
    EXPECT_EQ(data.at(QStringLiteral("text")).toString(), QStringLiteral("kept"));
    // No stamp either, so the saves without a tenant left the document as it was seeded.
    EXPECT_FALSE(data.count(QStringLiteral("updatedAt")));
}

TEST_F(FirmSettingsDocumentTest, AMissingOrEmptyDocumentIsNoneWhetherFetchedOrWatched)
{
    EXPECT_FALSE(resultOf(document().fetch()));
    EXPECT_FALSE(firstWatched());

    // Creates a document that exists but has no fields, a different case from the missing one
    // above; both must read as none.
    resultOf(stored().set(cloud::MapValue{}));
    ASSERT_TRUE(resultOf(stored().get()).exists());
    EXPECT_FALSE(resultOf(document().fetch()));
    EXPECT_FALSE(firstWatched());

    resultOf(stored().set({{QStringLiteral("text"), QStringLiteral("hello")}}));
    const std::optional<Note> fetched = resultOf(document().fetch(std::chrono::seconds(30)));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->text, QStringLiteral("hello"));
    const std::optional<Note> watched = firstWatched();
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->text, QStringLiteral("hello"));
}

TEST_F(FirmSettingsDocumentTest, ASaveMergesItsFieldsAndStampsTheServerTime)
{
    resultOf(stored().set({{QStringLiteral("text"), QStringLiteral("old")},
                           {QStringLiteral("newerField"), QStringLiteral("unknown to this version")}}));

    // The save names just text, so newerField survives only if both access modes merge instead of
    // replacing the document.
    for (const FirmDocument::Access access : {FirmDocument::Access::read, FirmDocument::Access::write}) {
        EXPECT_TRUE(resultOf(document().save({{QStringLiteral("text"), QStringLiteral("new")}}, access)));

        const cloud::MapValue data = resultOf(stored().get()).data();
        EXPECT_EQ(data.at(QStringLiteral("text")).toString(), QStringLiteral("new"));
        EXPECT_EQ(data.at(QStringLiteral("newerField")).toString(), QStringLiteral("unknown to this version"));
        EXPECT_TRUE(data.at(QStringLiteral("updatedAt")).isTimestamp());
    }
}

} // namespace
