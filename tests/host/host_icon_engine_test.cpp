#include "host/host_icon_engine.h"
#include "tests/support/scaled_image_difference.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Each size comes from the smallest ready copy that covers it; none is larger than asked for,
// nor than the largest copy.
TEST(HostIconEngineTest, ServesEachSizeFromTheSmallestCopyThatCoversIt)
{
    const QIcon icon = host::HostIconEngine::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 7);
    const struct {
        int asked;
        int given;
    } cases[] = {{16, 16}, {20, 20}, {48, 48}, {100, 100}, {256, 256}, {512, 256}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        const QPixmap pixmap = icon.pixmap(QSize(c.asked, c.asked));
        EXPECT_EQ(pixmap.size(), QSize(c.given, c.given));
        EXPECT_GT(qAlpha(pixmap.toImage().pixel(c.given / 2, c.given / 2)), 0) << "the icon, not an empty image";
    }
}

// The ready copies must still be the current icon file scaled (a replaced icon with stale copies
// fails here).
TEST(HostIconEngineTest, TheReadyCopiesAreTheIconScaled)
{
    const QImage source = QImage(QStringLiteral(KORVALINE_ASSETS_DIR "/app_icon.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(source.isNull());
    for (int pixels : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(pixels);
        const QImage ready = QImage(QStringLiteral(":/host/app_icon_%1.png").arg(pixels)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(ready.size(), QSize(pixels, pixels));
        EXPECT_LE(testsupport::scaledImageDifference(ready, source), 2);
    }
}

} // namespace
