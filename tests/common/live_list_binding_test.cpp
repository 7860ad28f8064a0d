#include "common/lists/live_list_binding.h"
#include "core/stores/app_settings.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace common;

namespace {

// A stream the test drives by hand; its handle ends it the way a real subscription does.
struct FakeStream {
    std::function<void(const QStringList &)> onNext;
    std::function<void(std::exception_ptr)> onError;
    int cancels = 0;

    struct Handle {
        FakeStream *stream;
        void cancel()
        {
            ++stream->cancels;
            stream->onNext = nullptr;
            stream->onError = nullptr;
        }
    };

    auto opener()
    {
        return [this](auto next, auto error) {
            onNext = std::move(next);
            onError = std::move(error);
            return Handle{this};
        };
    }
};

// Each stream writes only its own data, a failure empties it instead of keeping stale rows, and
// the binding ends every stream when it goes.
TEST(LiveListBinding, DeliveriesAndFailuresRebuildWithTheirOwnData)
{
    QStringList rows;
    QStringList marks;
    int rebuilds = 0;
    FakeStream rowStream;
    FakeStream markStream;
    {
        LiveListBinding live([&rebuilds] { ++rebuilds; });
        live.bind(rows, rowStream.opener());
        live.bind(marks, markStream.opener());
        EXPECT_EQ(rebuilds, 0);

        rowStream.onNext({QStringLiteral("a"), QStringLiteral("b")});
        markStream.onNext({QStringLiteral("a")});
        EXPECT_EQ(rows, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_EQ(marks, QStringList({QStringLiteral("a")}));
        EXPECT_EQ(rebuilds, 2);

        markStream.onError(std::make_exception_ptr(std::runtime_error("unavailable")));
        EXPECT_TRUE(marks.isEmpty());
        EXPECT_EQ(rows.size(), 2);
        EXPECT_EQ(rebuilds, 3);
        EXPECT_EQ(rowStream.cancels, 0);
    }
    EXPECT_EQ(rowStream.cancels, 1);
    EXPECT_EQ(markStream.cancels, 1);
}

// A bound view is redrawn on a theme or language switch for as long as it lives.
TEST(LiveListBinding, RebuildsOnThemeAndLanguageWhileTheViewLives)
{
    VyrelThemeScope &scope = VyrelThemeScope::instance();
    AppSettings &settings = AppSettings::instance();
    const KorvalineVyrelTheme themeBefore = VyrelThemeScope::current();
    settings.setLocale(QStringLiteral("en"));
    scope.setTheme(KorvalineVyrelTheme::resolve(false));

    int rebuilds = 0;
    auto view = std::make_unique<QWidget>();
    LiveListBinding live([&rebuilds] { ++rebuilds; });
    live.followThemeAndLanguage(view.get());
    ASSERT_GE(rebuilds, 1);

    int before = rebuilds;
    scope.setTheme(KorvalineVyrelTheme::resolve(true));
    EXPECT_GT(rebuilds, before);
    before = rebuilds;
    settings.setLocale(QStringLiteral("de"));
    EXPECT_GT(rebuilds, before);

    view.reset();
    before = rebuilds;
    scope.setTheme(KorvalineVyrelTheme::resolve(false));
    settings.setLocale(QStringLiteral("en"));
    EXPECT_EQ(rebuilds, before);
    scope.setTheme(themeBefore);
}

} // namespace
