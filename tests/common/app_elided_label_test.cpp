#include "common/widgets/app_elided_label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace common;

namespace {

// The label cuts its text to the width it is given, never asks for more, and shows the whole
// text again once there is room, also after its text or its font changed.
TEST(AppElidedLabel, CutsToItsWidthAndRestoresTheWholeText)
{
    const QString full = QStringLiteral("Demir Yapı Sanayi ve Ticaret Anonim Şirketi");
    AppElidedLabel label(full);
    label.show();
    label.resize(QFontMetrics(label.font()).horizontalAdvance(full) / 3, 20);
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("…")));
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), label.width());
    EXPECT_EQ(label.fullText(), full);
    EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

    label.resize(QFontMetrics(label.font()).horizontalAdvance(full) + 10, 20);
    EXPECT_EQ(label.text(), full);

    label.setFullText(QStringLiteral("Su Deposu"));
    EXPECT_EQ(label.text(), QStringLiteral("Su Deposu"));

    QFont larger = label.font();
    larger.setPixelSize(200);
    label.setFont(larger);
    ASSERT_GT(QFontMetrics(larger).horizontalAdvance(QStringLiteral("Su Deposu")), label.width());
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("…")));
    EXPECT_GE(label.minimumHeight(), QFontMetrics(larger).height());
}

} // namespace
