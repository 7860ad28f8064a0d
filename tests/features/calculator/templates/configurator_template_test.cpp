/*
 * Exercises configurator templates from the plain record and its display texts up to creating,
 * watching and deleting them on the back end. The back-end tests seed documents directly in the
 * store, act through the controller returned by templates(), and then check both the controller's
 * state and what is stored. Some go straight to the service to see what the back end itself
 * answers. The signed-in account, the application's current user and the active company are shared
 * state set by the fixture, and tests that change them do so before the call under test. Watch
 * results arrive later, so tests wait for them before reading the list.
 */
#include "cloud/documents/document_constants.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/services/configurator_template_service.h"
#include "features/calculator/utils/configurator_template_format.h"
#include "tests/core/support/log_capture.h"
#include "tests/features/calculator/templates/configurator_template_fixture.h"

using namespace features;

using namespace features::calculator;
using accounts::failureOf;
using accounts::succeed;
using accounts::valueOf;
using testsupport::is;

namespace {

// Turns a captured exception into its failure code. A null pointer or another exception type gives
// an empty optional, so a comparison with an expected code fails as an ordinary test failure.
std::optional<ConfiguratorTemplateFailure> refusalOf(std::exception_ptr error)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, and null is what a successful
        // call leaves here.
        if (error)
            std::rethrow_exception(error);
    } catch (const ConfiguratorTemplateException &e) {
        return e.failure();
    } catch (...) {
    }
    return std::nullopt;
}

// --- The record ---------------------------------------------------------------------------------

TEST(ConfiguratorTemplateModel, GeometryIdAndLimits)
{
    struct Row {
        int a;
        bool aHalf;
        int b;
        bool bHalf;
        int h;
        bool hHalf;
        const char *id;
        bool within;
    };
    // The id joins each axis's full count and its half as 0 or 1, and is built even for sizes
    // outside the limits, as the row with -1 shows. A half may go on top of 20 full modules in
    // length or width, but not on top of 4 in height.
    const Row rows[] = {
        {0, true, 20, false, 3, true, "a0_1_b20_0_h3_1", true},
        {4, true, 3, false, 2, false, "a4_1_b3_0_h2_0", true},
        {1, false, 1, false, 4, false, "a1_0_b1_0_h4_0", true},
        {1, false, 1, false, 4, true, "a1_0_b1_0_h4_1", false},  // more than four modules high
        {0, false, 3, false, 2, false, "a0_0_b3_0_h2_0", false}, // no length at all
        {21, false, 3, false, 2, false, "a21_0_b3_0_h2_0", false},
        {3, false, 20, true, 0, true, "a3_0_b20_1_h0_1", true},
        {3, false, -1, true, 1, false, "a3_0_b-1_1_h1_0", false},
    };
    for (const Row &r : rows) {
        const ConfiguratorTemplate t = geometry(r.a, r.aHalf, r.b, r.bHalf, r.h, r.hHalf);
        EXPECT_EQ(t.geometryIdValue(), QString::fromLatin1(r.id));
        EXPECT_EQ(t.isWithinLimits(), r.within) << r.id;
    }
}

TEST(ConfiguratorTemplateModel, ReadsWhatItCanAndRefusesWrongTypes)
{
    // Fractions are cut towards zero: 3.9 reads as 3 and -1.5 as -1, where rounding down would
    // give -2. The id is the one passed in, not one rebuilt from the fields.
    const ConfiguratorTemplate read = ConfiguratorTemplate::fromFirestore(
        {{"aFull", 3.9}, {"bFull", 2}, {"hFull", -1.5}, {"bHalf", true}, {"description", "Depot"}, {"createdAt", "2024-05-01T10:00:00Z"}},
        QStringLiteral("a3_0_b2_1_h1_0"));
    EXPECT_EQ(read.id, "a3_0_b2_1_h1_0");
    EXPECT_EQ(read.aFull, 3);
    EXPECT_EQ(read.hFull, -1);
    // Fields absent from the map fall back to false, an empty string or no date instead of failing
    // the read.
    EXPECT_FALSE(read.aHalf);
    EXPECT_TRUE(read.bHalf);
    EXPECT_EQ(read.createdBy, QString());
    ASSERT_TRUE(read.createdAt.has_value());
    // Converted to UTC first, so the machine's time zone cannot shift the day.
    EXPECT_EQ(read.createdAt->toUTC().date(), QDate(2024, 5, 1));
    EXPECT_FALSE(read.updatedAt.has_value());

    // One wrong type per map: text for a number, a number for a flag, a number for text.
    for (const cloud::MapValue &bad : {cloud::MapValue{{"aFull", "3"}}, cloud::MapValue{{"aHalf", 1}}, cloud::MapValue{{"description", 5}}})
        EXPECT_THROW(ConfiguratorTemplate::fromFirestore(bad, QStringLiteral("x")), InvalidArgumentError);

    // copyWith keeps who and when.
    ConfiguratorTemplate stored = read;
    stored.createdBy = QStringLiteral("u1");
    const ConfiguratorTemplate changed = stored.copyWith(QStringLiteral("Other"), 1, true, 1, false, 1, false);
    // The id stays that of the stored document even though the new size would give a different
    // one, a1_1_b1_0_h1_0.
    EXPECT_EQ(changed.id, stored.id);
    EXPECT_EQ(changed.createdBy, "u1");
    EXPECT_EQ(changed.createdAt, stored.createdAt);
    EXPECT_EQ(changed.geometryIdValue(), "a1_1_b1_0_h1_0");
}

TEST(ConfiguratorTemplateFormat, TextsFollowTheLanguage)
{
    namespace fmt = configurator_template_format;
    // The half becomes .5 and a whole count shows no decimals; the language decides between comma
    // and point.
    const ConfiguratorTemplate t = geometry(4, true, 3, false, 2, true, QStringLiteral("Roof"));
    EXPECT_EQ(fmt::layoutText(t, QStringLiteral("tr")), "4,5 × 3 × 2,5");
    EXPECT_EQ(fmt::layoutText(t, QStringLiteral("en")), "4.5 × 3 × 2.5");
    EXPECT_EQ(fmt::volumeText(12.5, QStringLiteral("de")), "12,50 m³");

    // A description of blanks only is left out of the row together with its separator.
    const ConfiguratorTemplate card = geometry(2, true, 3, false, 2, false, QStringLiteral("  "));
    EXPECT_EQ(fmt::parametersRowText({card, 16.2}, QStringLiteral("en")), "16.20 m³ · 2.5 x 3 x 2");
    EXPECT_EQ(fmt::parametersRowText({card, 16.2}, QStringLiteral("tr")), "16,20 m³ · 2,5 x 3 x 2");
    EXPECT_EQ(fmt::parametersRowText({t, 1}, QStringLiteral("en")), "1.00 m³ · Roof · 4.5 x 3 x 2.5");

    // The unit follows the count, so 3.5 takes the plural and 1 the singular. The metres are
    // passed in, not worked out from the modules.
    EXPECT_EQ(fmt::dimensionSummary(3, true, 3.78, QStringLiteral("en")), "3.5 Modules (3.78 m)");
    EXPECT_EQ(fmt::dimensionSummary(1, false, 1.08, QStringLiteral("en")), "1 Module (1.08 m)");
    EXPECT_EQ(fmt::dimensionSummary(3, true, 3.78, QStringLiteral("de")), "3,5 Module (3,78 m)");
}

// --- Creating, against the real back end --------------------------------------------------------

class ConfiguratorTemplateBackEnd : public ConfiguratorTemplateFixture {};

TEST_F(ConfiguratorTemplateBackEnd, TheFiftiethSucceedsAndTheFiftyFirstIsRefused)
{
    // Seeding bypasses create() and uses widths 1 to 3 at height 1. The sizes created below have
    // width 10 and height 2, so they cannot be refused as duplicates.
    seedMany(49);
    succeed(templates().create(geometry(1, false, 10, false, 2, false, QStringLiteral("Fiftieth"))));
    EXPECT_EQ(storedTemplates(), 50);
    EXPECT_EQ(refusalOf(failureOf(templates().create(geometry(2, false, 10, false, 2, false)))), ConfiguratorTemplateFailure::limitReached);
    EXPECT_EQ(storedTemplates(), 50);
}

// Starts two creations with one place left. Either may win, so the checks ask only that exactly
// one does and that the other is refused for the limit.
TEST_F(ConfiguratorTemplateBackEnd, TwoCreationsAtOnceDoNotPassFifty)
{
    seedMany(49);
    std::exception_ptr first;
    std::exception_ptr second;
    int finished = 0;
    // The coroutine reads its capture through the lambda object and writes through a reference, so
    // run, finished and both pointers are named locals that are still there when it resumes.
    auto run = [&finished](QCoro::Task<void> task, std::exception_ptr &out) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            out = std::current_exception();
        }
        // Counted after success and failure alike, otherwise the wait below would not end for the
        // refused creation.
        ++finished;
    };
    QCoro::Task<void> a = run(templates().create(geometry(1, false, 10, false, 2, false)), first);
    // Started before the first task is awaited, so that the two can overlap.
    QCoro::Task<void> b = run(templates().create(geometry(2, false, 10, false, 2, false)), second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished == 2; }));
    EXPECT_EQ(storedTemplates(), 50);
    // A pointer still null means success, so the sum counts the creations that went through.
    EXPECT_EQ(int(!first) + int(!second), 1);
    EXPECT_EQ(refusalOf(first ? first : second), ConfiguratorTemplateFailure::limitReached);
}

// The size alone makes the document key: 4.5 x 3 x 2 is stored as a4_1_b3_0_h2_0 under either
// description.
TEST_F(ConfiguratorTemplateBackEnd, TheSameSizeIsADuplicateWhateverItsDescription)
{
    succeed(templates().create(geometry(4, true, 3, false, 2, false, QStringLiteral("Farm"))));
    EXPECT_EQ(refusalOf(failureOf(templates().create(geometry(4, true, 3, false, 2, false, QStringLiteral("Another name"))))),
              ConfiguratorTemplateFailure::duplicate);
    const cloud::DocumentSnapshot doc = valueOf(store->doc(templatesPath() + QStringLiteral("/a4_1_b3_0_h2_0")).get());
    // The first description is still there, so the refused creation did not overwrite the
    // document.
    EXPECT_EQ(doc.get(QStringLiteral("description")).toString(), "Farm");
    EXPECT_EQ(doc.get(QStringLiteral("createdBy")).toString(), founderUid);
    EXPECT_EQ(doc.get(QStringLiteral("schemaVersion")).toInteger(), 1);
    EXPECT_TRUE(doc.get(QStringLiteral("createdAt")).isTimestamp());
}

TEST_F(ConfiguratorTemplateBackEnd, DescriptionsAreTrimmedToEightyAndGeometryIsChecked)
{
    const QString eighty(80, QLatin1Char('x'));
    // The raw text has 3 + 80 + 2 = 85 characters and passes, so blanks are trimmed before the
    // length is checked.
    succeed(templates().create(geometry(2, false, 2, false, 2, false, QStringLiteral("   ") + eighty + QStringLiteral("  "))));
    EXPECT_EQ(valueOf(store->doc(templatesPath() + QStringLiteral("/a2_0_b2_0_h2_0")).get()).get(QStringLiteral("description")).toString(), eighty);

    // 81 characters with nothing to trim, one over the limit.
    const std::exception_ptr tooLong = failureOf(templates().create(geometry(3, false, 2, false, 2, false, eighty + QStringLiteral("y"))));
    ASSERT_TRUE(is<InvalidArgumentError>(tooLong));
    // Rethrown to read the field name and message; the assertion above has already ruled out a
    // null pointer.
    try {
        std::rethrow_exception(tooLong);
    } catch (const InvalidArgumentError &e) {
        EXPECT_EQ(e.name(), "description");
        EXPECT_EQ(e.message(), "must be within the configured length limit");
    }
    // 4.5 modules high, half a module over the limit.
    EXPECT_TRUE(is<InvalidArgumentError>(failureOf(templates().create(geometry(3, false, 2, false, 4, true)))));
    EXPECT_EQ(storedTemplates(), 1);

    // Clears only the application's current user; the back-end session stays signed in. The size
    // is valid and new, leaving the missing user as the reason for the refusal.
    auth::CurrentUser::setForTesting(std::optional<AppUser>());
    EXPECT_TRUE(is<StateError>(failureOf(templates().create(geometry(3, false, 2, false, 2, false)))));
}

TEST_F(ConfiguratorTemplateBackEnd, StaffAppliesButNeitherCreatesNorDeletes)
{
    seed(geometry(3, true, 2, false, 2, true, QStringLiteral("Stored")));
    const QString staff = addStaff(company, QStringLiteral("staff@firm.test"));
    signInAs(QStringLiteral("staff@firm.test"), staff, false);

    succeed(templates().startWatching());
    // The list must have arrived before first() is called on it.
    ASSERT_TRUE(testsupport::waitUntil([] { return templates().templates().size() == 1; }));
    templates().apply(templates().templates().first());
    const TankConfiguratorController &c = tankConfigController();
    // The template's half flags become counts of 0 or 1 in the configurator, so 3.5 x 2 x 2.5
    // reads 3, 1, 2, 0, 2, 1.
    EXPECT_EQ(QList<int>({c.aFull(), c.aHalf(), c.bFull(), c.bHalf(), c.hFull(), c.hHalf()}), QList<int>({3, 1, 2, 0, 2, 1}));

    EXPECT_TRUE(is<ConfiguratorTemplateNotAllowedException>(failureOf(templates().create(geometry(5, false, 5, false, 2, false)))));
    EXPECT_TRUE(is<ConfiguratorTemplateNotAllowedException>(failureOf(templates().deleteTemplate(templates().templates().first()))));

    // The same calls made straight at the service, as a program that skips the screens would.
    ConfiguratorTemplateService service;
    // The refusal now carries the back end's own code, so the permission does not depend on the
    // controller's check.
    EXPECT_EQ(accounts::failureText(service.create(geometry(5, false, 5, false, 2, false), staff)), "permission-denied");
    EXPECT_EQ(accounts::failureText(service.deleteTemplate(templates().templates().first())), "permission-denied");
    EXPECT_EQ(storedTemplates(), 1);

    // A manager deletes it, and the watch brings the empty list.
    signInAs(QStringLiteral("founder@firm.test"), founderUid, true);
    // The entry comes from the list the watch loaded under the staff account, since
    // startWatching() is not called again.
    succeed(templates().deleteTemplate(templates().templates().first()));
    ASSERT_TRUE(testsupport::waitUntil([] { return templates().templates().isEmpty(); }));
    EXPECT_EQ(storedTemplates(), 0);
}

// --- Watching -------------------------------------------------------------------------------------

TEST_F(ConfiguratorTemplateBackEnd, WatchSortsSkipsWhatDoesNotReadAndSubscribesOnce)
{
    // This size and the next both fill 12 cubic modules, so volume alone cannot put them in order.
    seed(geometry(3, false, 2, false, 2, false, QStringLiteral("beta")));
    seed(geometry(2, false, 3, false, 2, false, QStringLiteral("Alpha")));
    seed(geometry(1, false, 1, false, 1, false, QStringLiteral("small")));
    succeed(store->collection(templatesPath()).doc(QStringLiteral("broken")).set({{"aFull", "three"}}));

    // Created before the watch starts, so that it catches the message about the unreadable
    // document.
    LogCapture log;
    succeed(templates().startWatching());
    // startWatching() finishes before the first list arrives; until then the controller reports
    // loading.
    EXPECT_TRUE(templates().isLoading());
    ASSERT_TRUE(testsupport::waitUntil([] { return !templates().isLoading(); }));
    EXPECT_FALSE(templates().error());
    QStringList order;
    for (const ConfiguratorTemplateEntry &entry : templates().sortedEntries())
        order << entry.configuratorTemplate.description;
    EXPECT_EQ(order, QStringList({"small", "Alpha", "beta"}));
    // An unreadable document costs one log line and its own entry; the others still load and no
    // error is set.
    EXPECT_TRUE(log.captured().filter(QStringLiteral("Configurator template broken skipped")).size() == 1) << log.captured().join('\n').toStdString();

    // A healthy watch of the same firm is kept: nothing is emptied or reloaded.
    int changes = 0;
    QObject::connect(&templates(), &ConfiguratorTemplateController::stateChanged, [&changes] { ++changes; });
    succeed(templates().startWatching());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(templates().templates().size(), 3);

    seed(geometry(5, false, 5, false, 3, false, QStringLiteral("new")));
    // The new template comes through the watch already running. The count is 4, not 5, because the
    // broken document is still left out.
    ASSERT_TRUE(testsupport::waitUntil([] { return templates().templates().size() == 4; }));

    succeed(templates().stopWatching());
    EXPECT_TRUE(templates().templates().isEmpty());
    EXPECT_FALSE(templates().isLoading());
}

TEST_F(ConfiguratorTemplateBackEnd, AWatchThatFailedStartsAgainForTheSameFirm)
{
    seed(geometry(3, false, 2, false, 2, false, QStringLiteral("kept")));
    // The account is switched off: the back end refuses the listener.
    succeed(store->doc(QStringLiteral("global_users/") + founderUid).set({{"isActive", false}}, cloud::SetOptions::merge()));
    // Starting succeeds even though the listener will be refused; the refusal shows up later
    // through error().
    succeed(templates().startWatching());
    ASSERT_TRUE(testsupport::waitUntil([] { return templates().error() != nullptr; }));
    EXPECT_FALSE(templates().isLoading());

    succeed(store->doc(QStringLiteral("global_users/") + founderUid).set({{"isActive", true}}, cloud::SetOptions::merge()));
    // A healthy watch of the same firm would be kept, but one that has failed is replaced.
    succeed(templates().startWatching());
    // Not loading is no proof by itself, as the failed watch ended in that state too.
    ASSERT_TRUE(testsupport::waitUntil([] { return !templates().isLoading() && templates().templates().size() == 1; }));
    EXPECT_FALSE(templates().error());
}

TEST_F(ConfiguratorTemplateBackEnd, WithoutATenantTheWatchGivesOneEmptyListAndTheControllerStops)
{
    succeed(CompanyContext::instance().clear());
    int lists = 0;
    ConfiguratorTemplateService service;
    // An empty list adds 1 and a filled one 100, so a total of 1 can only mean a single, empty
    // list.
    ConfiguratorTemplateSubscription subscription = service.watch([&lists](const QList<ConfiguratorTemplate> &list) { lists += list.isEmpty() ? 1 : 100; }, {});
    ASSERT_TRUE(testsupport::waitUntil([&lists] { return lists > 0; }));
    EXPECT_EQ(lists, 1);
    // Cancelled while lists still exists, because the callback holds a reference to it.
    subscription.cancel();

    succeed(templates().startWatching());
    EXPECT_FALSE(templates().isLoading());
    EXPECT_TRUE(templates().templates().isEmpty());
}

TEST_F(ConfiguratorTemplateBackEnd, VolumeAndDimensionsFollowTheModuleSizes)
{
    const ConfiguratorTemplate t = geometry(2, true, 3, false, 1, true);
    const ConfiguratorTemplateDimensions d = ConfiguratorTemplateController::dimensionsFor(t);
    // A full module measures 1.08 m and a half 0.54 m, so 2.5 modules give 2.70 m, 3 give 3.24 m
    // and 1.5 give 1.62 m.
    EXPECT_DOUBLE_EQ(d.length, 2 * 1.08 + 0.54);
    EXPECT_DOUBLE_EQ(d.width, 3 * 1.08);
    EXPECT_DOUBLE_EQ(d.height, 1.08 + 0.54);
    // The configurator set to the same size shows the same volume.
    ConfiguratorTemplateController::instance().apply(t);
    // The template's volume is worked out without the configurator, so apply() must come first for
    // the two to describe the same tank.
    EXPECT_DOUBLE_EQ(ConfiguratorTemplateController::volumeFor(t), tankConfigController().volumeM3());
}

} // namespace
