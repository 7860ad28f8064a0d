#include "host/window_placement.h"

#include <gtest/gtest.h>

namespace {

using host::WindowPlacement;

class MemoryStore : public host::PlacementStore {
public:
    explicit MemoryStore(std::optional<QByteArray> value = std::nullopt)
        : value(std::move(value))
    {
    }
    std::optional<QByteArray> read() const override { return value; }
    bool write(const QByteArray &bytes) override
    {
        value = bytes;
        return true;
    }
    std::optional<QByteArray> value;
};

WindowPlacement placementAt(int left, int top, int width, int height, std::uint32_t show = 1,
                            std::uint32_t flags = 0)
{
    WindowPlacement p;
    p.left = left;
    p.top = top;
    p.right = left + width;
    p.bottom = top + height;
    p.showCommand = show;
    p.flags = flags;
    return p;
}

const QList<QRect> kOneScreen{QRect(0, 0, 1920, 1040)};

TEST(PlacementRecordTest, BytesAreTheLittleEndianRecord)
{
    const WindowPlacement p = placementAt(100, 50, 1280, 720, 3, 2);
    const QByteArray bytes = p.toBytes();
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(quint8(bytes[0]), 44);
    EXPECT_EQ(quint8(bytes[4]), 2);
    EXPECT_EQ(quint8(bytes[8]), 3);
    EXPECT_EQ(quint8(bytes[28]), 100);
    EXPECT_EQ(WindowPlacement::fromBytes(bytes), p);
}

struct LoadCase {
    const char *name;
    std::optional<QByteArray> stored;
    bool loads;
    std::uint32_t showCommand;
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

class LoadSavedPlacementTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSavedPlacementTest, AppliesTheRules)
{
    const LoadCase &c = GetParam();
    MemoryStore store(c.stored);
    WindowPlacement out = placementAt(1, 2, 3, 4);
    const WindowPlacement before = out;
    EXPECT_EQ(host::LoadSavedPlacement(&out, store, kOneScreen), c.loads);
    if (c.loads)
        EXPECT_EQ(out.showCommand, c.showCommand);
    else
        EXPECT_EQ(out, before) << "a rejected placement must leave the record untouched";
}

QByteArray withLengthField(std::uint32_t length)
{
    QByteArray bytes = placementAt(10, 10, 800, 600).toBytes();
    bytes[0] = char(length & 0xff);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSavedPlacementTest,
    ::testing::Values(
        LoadCase{"valid", placementAt(10, 10, 800, 600).toBytes(), true, 1},
        LoadCase{"maximised", placementAt(10, 10, 800, 600, 3).toBytes(), true, 3},
        LoadCase{"missing", std::nullopt, false, 0},
        LoadCase{"fortyBytes", placementAt(10, 10, 800, 600).toBytes().left(40), false, 0},
        LoadCase{"wrongLengthField", withLengthField(40), false, 0},
        LoadCase{"offScreen", placementAt(3000, 10, 800, 600).toBytes(), false, 0},
        LoadCase{"onlyTouchingTheEdge", placementAt(1920, 0, 800, 600).toBytes(), false, 0},
        LoadCase{"minimisedAfterMaximised", placementAt(10, 10, 800, 600, 2, 2).toBytes(), true, 3},
        LoadCase{"minimisedAfterNormal", placementAt(10, 10, 800, 600, 2, 0).toBytes(), true, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LoadSavedPlacementNullTest, NullRecordIsRefused)
{
    MemoryStore store(placementAt(10, 10, 800, 600).toBytes());
    EXPECT_FALSE(host::LoadSavedPlacement(nullptr, store, kOneScreen));
}

TEST(LoadSavedPlacementScreensTest, SecondScreenDetachedFallsBackToDefault)
{
    MemoryStore store(placementAt(2000, 100, 800, 600).toBytes());
    WindowPlacement out;
    const QList<QRect> twoScreens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1040)};
    EXPECT_TRUE(host::LoadSavedPlacement(&out, store, twoScreens));
    EXPECT_FALSE(host::LoadSavedPlacement(&out, store, kOneScreen));
}

TEST(MinimumTrackingSizeTest, SmallRestoredSizeIsRaised)
{
    struct Case {
        double scale;
        int width, height;
    };
    for (const Case c : {Case{1.0, 360, 640}, Case{1.5, 540, 960}}) {
        WindowPlacement p = placementAt(40, 30, 200, 300);
        EXPECT_TRUE(host::RaiseToMinimumTrackingSize(p, c.scale));
        EXPECT_EQ(p.left, 40);
        EXPECT_EQ(p.top, 30);
        EXPECT_EQ(p.width(), c.width) << c.scale;
        EXPECT_EQ(p.height(), c.height) << c.scale;
    }
    WindowPlacement large = placementAt(0, 0, 1280, 720);
    EXPECT_FALSE(host::RaiseToMinimumTrackingSize(large, 1.0));
    EXPECT_EQ(large.width(), 1280);
}

TEST(SavePlacementTest, NullWindowWritesNothing)
{
    MemoryStore store;
    EXPECT_FALSE(host::SavePlacement(nullptr, store));
    EXPECT_FALSE(store.value.has_value());
}

} // namespace
