/*
 * Pairs two kinds of test for each rule in sourcerules. One plants a small tree in a temporary
 * folder, mixing breaches with near misses, and compares the whole returned list, so a missed
 * breach, a false alarm, a changed order or a changed wording all fail. The other runs the same
 * function on the real tree at KORVALINE_SOURCE_DIR and expects an empty list. A rule is thus
 * shown to catch something before its silence on the real tree counts for anything.
 */
#include "tests/architecture/source_rules.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sourcerules;

namespace {

// A tree of a few files in a temporary folder, each written with the given text.
class FixtureTree {
public:
    // Takes a path relative to the root and makes its folders first, since QFile creates none. It
    // returns void because ASSERT_TRUE needs that, and a failed open leaves only this function,
    // not the calling test. The QFile closes at the end of the scope, so the text is on disk
    // before a check reads the tree.
    void write(const QString &path, const QByteArray &text)
    {
        const QString full = dir_.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString root() const { return dir_.path(); }

private:
    // Deletes the folder with the object, so the FixtureTree must outlive the check that reads
    // root().
    QTemporaryDir dir_;
};

} // namespace

TEST(IncludeRuleTest, FlagsUpwardIncludesAndAnotherFeaturesScreensOnly)
{
    FixtureTree tree;
    tree.write("core/stores/store.h", "#include \"cloud/value.h\"\n#include \"core/utils/clock.h\"\n");
    // The blank line counts: the upward include is the third line of the text, hence "store.cpp:3"
    // below.
    tree.write("core/stores/store.cpp", "#include \"core/stores/store.h\"\n\n#include \"ui/theme/palette.h\"\n");
    tree.write("ui/theme/palette.cpp", "#include \"core/stores/store.h\"\n#include \"common/widgets/button.h\"\n");
    tree.write("plugins/share/share.cpp", "#include \"engine/channel.h\"\n#include \"core/app/app.h\"\n");
    // Nothing here is a breach: plugins lies below host, and neither the angle-bracket include nor
    // the quoted name without a folder points into a layer.
    tree.write("host/main.cpp", "#include \"plugins/api/names.h\"\n#include <QWidget>\n#include \"korvaline_version.h\"\n");
    // Only the first include breaks the rule. The same feature's models may be used, and so may
    // the file's own widgets and those of common.
    tree.write("features/auth/pages/login.cpp",
               "#include \"features/shell/pages/shell_route.h\"\n"
               "#include \"features/shell/models/nav_entry.h\"\n"
               "#include \"features/auth/widgets/form.h\"\n"
               "#include \"common/widgets/button.h\"\n");
    // One breach of each kind in one file: the first is worded for "feature shell", the second for
    // the whole layer "features".
    tree.write("features/shell/utils/policy.cpp", "#include \"features/auth/widgets/form.h\"\n#include \"app/wiring.h\"\n");
    tree.write("app/wiring.cpp", "#include \"features/shell/pages/shell_route.h\"\n#include \"features/auth/pages/login.h\"\n");
    // Relative includes are judged by where they lead. From common/widgets,
    // "../../features/auth/models/user.h" climbs to the root and is reported as
    // features/auth/models/user.h, while "button.h" stays in its own folder.
    tree.write("common/widgets/button.cpp", "#include \"button.h\"\n#include \"../../features/auth/models/user.h\"\n");
    tree.write("common/widgets/button.h", "#pragma once\n");
    tree.write("features/auth/models/user.h", "#pragma once\n");

    EXPECT_EQ(includeRuleViolations(tree.root()),
              (QStringList{
                  "common/widgets/button.cpp:2: common includes features/auth/models/user.h, which is not below it",
                  "core/stores/store.cpp:3: core includes ui/theme/palette.h, which is not below it",
                  "features/auth/pages/login.cpp:1: feature auth includes features/shell/pages/shell_route.h, another "
                  "feature's screens",
                  "features/shell/utils/policy.cpp:1: feature shell includes features/auth/widgets/form.h, another "
                  "feature's screens",
                  "features/shell/utils/policy.cpp:2: features includes app/wiring.h, which is not below it",
                  "plugins/share/share.cpp:2: plugins includes core/app/app.h, which is not below it",
                  "ui/theme/palette.cpp:2: ui includes common/widgets/button.h, which is not below it",
              }));
}

TEST(IncludeRuleTest, TheSourceTreeKeepsTheLayers)
{
    // Reads the checkout itself, so this test can fail through a change anywhere in the product's
    // folders. The message lists the breaches one per line.
    const QStringList violations = includeRuleViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

TEST(NamespaceRuleTest, FlagsFilesOutsideTheirLayersNamespace)
{
    FixtureTree tree;
    tree.write("core/stores/store.h", "#pragma once\n\nnamespace core {\nclass Store;\n} // namespace core\n");
    // Including a header that opens the namespace is not enough; each file has to open it itself.
    tree.write("core/stores/store.cpp", "#include \"core/stores/store.h\"\n\nclass Store {};\n");
    // The right namespace stands only in a comment, which does not count, and the one really
    // opened belongs to another layer.
    tree.write("ui/theme/palette.h", "#pragma once\n// namespace ui {\nnamespace common {\n}\n");
    tree.write("features/auth/pages/login.h", "#pragma once\nnamespace features::auth {\n}\n");
    // Opening some feature's namespace will not do: the folder says auth, so features::auth is
    // expected.
    tree.write("features/auth/models/user.h", "#pragma once\nnamespace features::shell {\n}\n");
    tree.write("app/wiring.cpp", "namespace app {\n}\n");
    // cloud is not among the layers this rule covers, so a class outside any namespace passes
    // here.
    tree.write("cloud/value.h", "#pragma once\nclass Value;\n");

    // These lines carry no line number, because the breach is something absent from the whole
    // file.
    EXPECT_EQ(namespaceRuleViolations(tree.root()),
              (QStringList{
                  "core/stores/store.cpp: does not open namespace core",
                  "features/auth/models/user.h: does not open namespace features::auth",
                  "ui/theme/palette.h: does not open namespace ui",
              }));
}

TEST(NamespaceRuleTest, TheSourceTreeKeepsTheNamespaces)
{
    const QStringList violations = namespaceRuleViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

TEST(FeatureCollectionRuleTest, FlagsCollectionNamesAndTheMemberModelInTheBackEndsCode)
{
    FixtureTree tree;
    // Feeds the rule its names. The two patterns yield "offers" and "notes", the collections just
    // before the closing {id}.
    tree.write("features/offers/backend/offer_access_rules.cpp",
               "rules.add(Rule{\"companies/{c}/{product}/root/offers/{id}\", read});\n"
               "rules.add(Rule{\"companies/{c}/users/{uid}/notes/{id}\", read});\n");
    tree.write("core/firebase/firestore_path_resolver.cpp", "return rootCollection(QStringLiteral(\"orders\"));\n");
    // Comments are skipped, so "offers" in the first line and "orders" in the third go unreported,
    // and isActive() passes because it stands outside a string. A path is split at its slashes:
    // "companies/c1/users/u1" is reported for "users" alone. The fourth line names two collections
    // and gives two breaches.
    tree.write("cloud/documents/engine.cpp", "// the offers of a firm\n"
                                             "const char *a = \"companies/c1/users/u1\";\n"
                                             "const char *b = \"companies/c1/p/root/offers\"; /* orders */\n"
                                             "QString c = QStringLiteral(\"notes\") + \"orders\";\n"
                                             "field(user, \"isManager\") || field(user, \"isRootOf\");\n"
                                             "timer.isActive(); get(\"global_users/\" + uid);\n");

    EXPECT_EQ(featureCollectionViolations(tree.root()), (QStringList{
                                                            "cloud/documents/engine.cpp:2: names the member model's \"users\"",
                                                            "cloud/documents/engine.cpp:3: names the feature collection \"offers\"",
                                                            "cloud/documents/engine.cpp:4: names the feature collection \"notes\"",
                                                            "cloud/documents/engine.cpp:4: names the feature collection \"orders\"",
                                                            "cloud/documents/engine.cpp:5: names the member model's \"isManager\"",
                                                            "cloud/documents/engine.cpp:6: names the member model's \"global_users\"",
                                                        }));
}

TEST(FeatureCollectionRuleTest, TheBackEndNamesNoFeatureCollection)
{
    const QStringList violations = featureCollectionViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

TEST(WidgetFolderRuleTest, FlagsWidgetsInFoldersOfLogicOnly)
{
    FixtureTree tree;
    // Allowed where it is, but needed as a link: later classes reach QFrame only through AppCard,
    // which the rule has to follow from file to file.
    tree.write("common/widgets/app_card.h", "#pragma once\nnamespace common {\nclass AppCard : public QFrame {\n};\n}\n");
    tree.write("features/offers/widgets/offer_card.h", "class OfferCard : public common::AppCard {\n    Q_OBJECT\n};\n");
    tree.write("features/offers/pages/viewer/pdf_page.h", "class PdfPage : public QWidget {};\n");
    // The commented-out class must not count, so the breach is the fourth line and not the second.
    tree.write("features/offers/services/pdf_viewer.h", "#pragma once\n"
                                                        "// class OldViewer : public QWidget {};\n"
                                                        "namespace features::offers {\n"
                                                        "class PdfViewer : public QWidget {\n"
                                                        "    Q_OBJECT\n"
                                                        "};\n"
                                                        "}\n");
    // Three near misses in a folder of logic: a base that is no widget, an enum whose colon names
    // its underlying type, and a class that exists only inside a string.
    tree.write("features/offers/services/offer_service.h", "class OfferService : public QObject {\n    Q_OBJECT\n};\n"
                                                           "enum class Kind : int { offer, order };\n"
                                                           "const char *name = \"class Fake : public QWidget {\";\n");
    // The base stands on the line after the name, and the breach is still placed where the class
    // begins, the second line.
    tree.write("features/offers/controllers/badge_controller.cpp", "namespace {\n"
                                                                   "class Badge final\n"
                                                                   "    : public common::AppCard\n"
                                                                   "{\n"
                                                                   "};\n"
                                                                   "}\n");
    // Private inheritance and a qualified base count too. The chain runs Preview, OfferCard,
    // AppCard, QFrame, and the message names the links between the two ends.
    tree.write("features/offers/repositories/preview.h", "#pragma once\n\nclass Preview : private features::offers::OfferCard {};\n");
    // A struct counts as a class, and the folder of logic is found above the nested one, so the
    // message says utils/.
    tree.write("features/auth/utils/nested/form_helper.h", "struct Filler : QLabel {};\n");
    // QWidget appears here only as a template argument, which is not a base, and QPainter is a Qt
    // class but no widget.
    tree.write("core/utils/holder.h", "template <typename T>\nclass Holder : public std::vector<T> {};\n"
                                      "class Tracker : public QPointer<QWidget>, public std::map<int, QWidget *> {};\n"
                                      "struct Painter : QPainter {};\n");
    // A list model belongs in models/, a list view does not, so only the second class is reported.
    tree.write("ui/models/list_model.h", "class ListModel : public QAbstractListModel {};\nclass ListView : public QListView, private Helper {};\n");
    // The path holds utils/, yet tests/ is not one of the product's own folders and is left out.
    tree.write("tests/core/utils/counting_widget.cpp", "class CountingWidget : public QWidget {};\n");

    const QString rule = QStringLiteral("a widget belongs in pages/ or widgets/, not ");
    EXPECT_EQ(widgetFolderViolations(tree.root()),
              (QStringList{
                  "features/auth/utils/nested/form_helper.h:1: class Filler derives from QLabel; " + rule + "utils/",
                  "features/offers/controllers/badge_controller.cpp:2: class Badge derives from QFrame through AppCard; "
                      + rule + "controllers/",
                  "features/offers/repositories/preview.h:3: class Preview derives from QFrame through OfferCard, AppCard; "
                      + rule + "repositories/",
                  "features/offers/services/pdf_viewer.h:4: class PdfViewer derives from QWidget; " + rule + "services/",
                  "ui/models/list_model.h:2: class ListView derives from QListView; " + rule + "models/",
              }));
}

TEST(WidgetFolderRuleTest, TheSourceTreeKeepsWidgetsWithTheScreens)
{
    const QStringList violations = widgetFolderViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

TEST(CoroutineRuleTest, FlagsAwaitsInConditionsAndInTryBlocksInsideLoops)
{
    FixtureTree tree;
    // The raw string starts with a line break, so its first line is empty and conditions() is the
    // second; the first `if` is therefore "planted.cpp:4". Left unreported are an await named on
    // its own line, the words inside a comment or a string, a loop inside a try, and a try without
    // an await. The try in the lambda passes as well: the lambda is a function of its own and
    // holds no loop.
    tree.write("core/planted.cpp", R"src(
QCoro::Task<void> conditions()
{
    if (co_await ready())
        co_return;
    while (!(co_await
             ready())) {
    }
    const bool ok = co_await ready(); // if (co_await ...) in a comment is fine
    if (ok && text == "while (co_await x)")
        co_return;
}

QCoro::Task<void> loops()
{
    for (int i = 0; i < 3; ++i) {
        try {
            co_await step(i);
        } catch (...) {
        }
    }
    do {
        if (more) {
            try { co_await step(0); } catch (...) {}
        }
    } while (more);
    try {
        for (const auto &item : items)
            co_await step(item);
        while (more) {
            co_await step(0);
        }
    } catch (...) {
    }
    for (const auto &item : items) {
        auto attempt = [item]() -> QCoro::Task<void> {
            try {
                co_await step(item);
            } catch (...) {
            }
        };
        Caught<void> outcome = co_await caught(attempt());
        try {
            std::rethrow_exception(outcome.error);
        } catch (...) {
        }
    }
}
)src");
    // Shows that tests are read for this rule, and that loop, try and await are told apart even on
    // a single line.
    tree.write("tests/planted_test.cpp", "void f() { while (true) { try { co_await g(); } catch (...) {} } }\n");

    EXPECT_EQ(coroutineRuleViolations(tree.root()), (QStringList{
                                                        "core/planted.cpp:4: co_await in a condition",
                                                        "core/planted.cpp:6: co_await in a condition",
                                                        "core/planted.cpp:18: co_await in a try block inside a loop",
                                                        "core/planted.cpp:24: co_await in a try block inside a loop",
                                                        "tests/planted_test.cpp:1: co_await in a try block inside a loop",
                                                    }));
}

TEST(CoroutineRuleTest, TheSourceTreeKeepsTheCoroutineRule)
{
    const QStringList violations = coroutineRuleViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}

TEST(PaletteRuleTest, FlagsDarkFlagsAndColourValuesOutsideTheTheme)
{
    FixtureTree tree;
    // Breaks both halves of the rule, but inside ui/theme/, where that is allowed. The PDF styles
    // below are the other exempt place.
    tree.write("ui/theme/palette.cpp", "QColor ink(bool dark) { return dark ? QColor(Qt::white) : QColor(0x1A2744); }\n");
    tree.write("features/offers/services/parts/pdf_styles.cpp", "s.primary = QColor(0x1e3a8a);\n");
    // "bool darkened" only begins like the flag and is no breach. A colour counts in each form
    // shown: by its numbers, inside a style sheet's string, or through fromRgba.
    tree.write("common/widgets/badge.cpp",
               "void paint(bool dark, bool darkened)\n"
               "{\n"
               "    // QColor(0x000000) and bool dark in a comment are neither\n"
               "    p.setBrush(QColor(0, 0, 0, 40));\n"
               "    label->setStyleSheet(QStringLiteral(\"background: rgba(0, 0, 0, 0.1)\"));\n"
               "    p.setPen(QColor::fromRgba(0xFF1A2744));\n"
               "}\n");
    // The same fromRgbF call passes when its arguments are computed and fails when they are plain
    // numbers. Qt::white passes only as the argument of fill().
    tree.write("features/auth/services/photo.cpp",
               "canvas.fill(Qt::white);\n"
               "const QColor mixed = QColor::fromRgbF(a.redF() * t, a.greenF() * t, a.blueF() * t);\n"
               "const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);\n"
               "pen.setColor(Qt::black);\n");
    // A local variable is a dark flag as much as a parameter is. One line can give two breaches,
    // the flag being listed before the colour.
    tree.write("app/splash/splash.h", "const bool dark = isDark(); const QColor c(\"#ffffff\");\n");

    // Colour breaches quote the source line without its indentation, so rewording a planted line
    // means changing its expectation too.
    EXPECT_EQ(paletteRuleViolations(tree.root()),
              (QStringList{
                  "app/splash/splash.h:1: takes a dark flag",
                  "app/splash/splash.h:1: writes a colour: const bool dark = isDark(); const QColor c(\"#ffffff\");",
                  "common/widgets/badge.cpp:1: takes a dark flag",
                  "common/widgets/badge.cpp:4: writes a colour: p.setBrush(QColor(0, 0, 0, 40));",
                  "common/widgets/badge.cpp:5: writes a colour: label->setStyleSheet(QStringLiteral(\"background: rgba(0, "
                  "0, 0, 0.1)\"));",
                  "common/widgets/badge.cpp:6: writes a colour: p.setPen(QColor::fromRgba(0xFF1A2744));",
                  "features/auth/services/photo.cpp:3: writes a colour: const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);",
                  "features/auth/services/photo.cpp:4: writes a colour: pen.setColor(Qt::black);",
              }));
}

TEST(PaletteRuleTest, TheScreensTakeTheirColoursFromTheTheme)
{
    const QStringList violations = paletteRuleViolations(QStringLiteral(KORVALINE_SOURCE_DIR));
    EXPECT_TRUE(violations.isEmpty()) << violations.join(QLatin1Char('\n')).toStdString();
}
