/*
 * Checks how an implementation is registered under a channel name together with an interface type,
 * and how lookup returns it or throws MissingPluginException. The tests share one process-wide
 * registry, so the fixture empties it after each test to keep entries from reaching the next.
 */
#include "engine/channel_registry.h"

#include <gtest/gtest.h>

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual QString greet() const = 0;
};
struct FixedGreeter : Greeter {
    QString greet() const override { return QStringLiteral("hello"); }
};
struct Other {
    virtual ~Other() = default;
};

class ChannelRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { registry.clear(); }
    engine::ChannelRegistry &registry = engine::ChannelRegistry::instance();
};

TEST_F(ChannelRegistryTest, UnservedChannelRaisesMissingPluginWithItsName)
{
    try {
        registry.lookup<Greeter>(QStringLiteral("korvaline/cloud_functions"));
        FAIL() << "lookup of an unserved channel returned";
    } catch (const engine::MissingPluginException &error) {
        EXPECT_EQ(error.channel(), QStringLiteral("korvaline/cloud_functions"));
        EXPECT_NE(std::string(error.what()).find("korvaline/cloud_functions"), std::string::npos);
    }
}

TEST_F(ChannelRegistryTest, ServedChannelGivesTheSameImplementation)
{
    auto greeter = std::make_shared<FixedGreeter>();
    registry.serve<Greeter>(QStringLiteral("greeter"), greeter);
    const auto found = registry.lookup<Greeter>(QStringLiteral("greeter"));
    // Comparing the raw pointers shows that lookup returns the served object itself and not a
    // copy.
    EXPECT_EQ(found.get(), greeter.get());
    EXPECT_EQ(found->greet(), QStringLiteral("hello"));
}

TEST_F(ChannelRegistryTest, ChannelServedUnderAnotherInterfaceCountsAsMissing)
{
    registry.serve<Greeter>(QStringLiteral("greeter"), std::make_shared<FixedGreeter>());
    // The name is served, but as a Greeter. The requested type has to match too, since using a
    // Greeter through the unrelated Other would be undefined behaviour.
    EXPECT_THROW(registry.lookup<Other>(QStringLiteral("greeter")), engine::MissingPluginException);
}

TEST_F(ChannelRegistryTest, WithdrawnChannelIsMissingAgain)
{
    registry.serve<Greeter>(QStringLiteral("greeter"), std::make_shared<FixedGreeter>());
    registry.withdraw(QStringLiteral("greeter"));
    EXPECT_FALSE(registry.isServed(QStringLiteral("greeter")));
    EXPECT_THROW(registry.lookup<Greeter>(QStringLiteral("greeter")), engine::MissingPluginException);
}

} // namespace
