/*
 * Exercises how the current tenant, a company id and a product id, is resolved, kept in the
 * preferences file, restored and cleared. The fixture simulates a process restart by dropping both
 * singletons and opening the preferences again in the same temporary directory. A test therefore
 * writes through one instance, calls restart(), and must call loadFromCache() before the tenant is
 * known again. Asynchronous calls go through resultOf, which also lets their exceptions reach the
 * test.
 */
#include "core/firebase/company_context.h"
#include "core/stores/local_preferences.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "tests/core/support/task_result.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

namespace {

class CompanyContextTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    // Both singletons outlive the fixture, so they are reset here, before the temporary directory
    // they were using is removed.
    void TearDown() override
    {
        CompanyContext::resetForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    // What the next process start would find.
    CompanyContext &restart()
    {
        // The directory is the same as before, so stored values survive while everything held in
        // memory is dropped. The context comes second and starts unresolved.
        LocalPreferences::resetInstanceForTesting(dir_.path());
        CompanyContext::resetForTesting();
        return CompanyContext::instance();
    }

    void store(const QJsonObject &values)
    {
        // Values go in as raw JSON, one key at a time, so a row can store something resolve()
        // would never write, such as a number for the company id.
        for (auto it = values.begin(); it != values.end(); ++it)
            LocalPreferences::instance().setValues({{it.key(), it.value()}});
    }

    // GoogleTest creates a new fixture for each test, so every test starts with an empty
    // directory.
    QTemporaryDir dir_;
};

// The flag refused separates two ways of ending unresolved: a missing, empty or non-text company
// is passed over quietly, while a malformed id throws.
struct RestoreRow {
    const char *name;
    QJsonObject stored;
    bool resolved;
    const char *companyId;
    const char *productId;
    bool refused;
};

TEST_F(CompanyContextTest, RestoringTheLastTenant)
{
    // An empty product falls back to "modular_tank", but a malformed one spoils the whole pair:
    // with "c1" and "a/b" the company is not taken either.
    const RestoreRow rows[] = {
        {"nothing stored", {}, false, "", "modular_tank", false},
        {"empty company id", {{"tenant_company_id", ""}, {"tenant_product_id", "p"}}, false, "", "modular_tank", false},
        {"company as a number", {{"tenant_company_id", 7}}, false, "", "modular_tank", false},
        {"company only", {{"tenant_company_id", "c1"}}, true, "c1", "modular_tank", false},
        {"company and product", {{"tenant_company_id", "c1"}, {"tenant_product_id", "pool"}}, true, "c1", "pool", false},
        {"empty product", {{"tenant_company_id", "c1"}, {"tenant_product_id", ""}}, true, "c1", "modular_tank", false},
        {"slash in company", {{"tenant_company_id", "c1/users"}}, false, "", "modular_tank", true},
        {"dot-dot company", {{"tenant_company_id", ".."}}, false, "", "modular_tank", true},
        {"slash in product", {{"tenant_company_id", "c1"}, {"tenant_product_id", "a/b"}}, false, "", "modular_tank", true},
    };
    for (const RestoreRow &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one directory. Without this, the product "p" from the second row would
        // still be there for "company only", which expects "modular_tank".
        LocalPreferences::instance().clear();
        store(row.stored);
        // The restart comes after storing, so the context has to find the values on disk and
        // cannot use any it held before.
        CompanyContext &context = restart();
        if (row.refused)
            EXPECT_THROW(resultOf(context.loadFromCache()), InvalidArgumentError);
        else
            resultOf(context.loadFromCache());
        // These checks also run after a refusal, so a load that throws must leave the context
        // unresolved.
        EXPECT_EQ(context.isResolved(), row.resolved);
        // Reading the company id without a tenant is an error, whereas productId() still answers,
        // with the default.
        if (row.resolved)
            EXPECT_EQ(context.companyId(), QString::fromLatin1(row.companyId));
        else
            EXPECT_THROW(context.companyId(), StateError);
        EXPECT_EQ(context.productId(), QString::fromLatin1(row.productId));
    }
}

TEST_F(CompanyContextTest, ResolvedTenantIsTrimmedStoredAndRestored)
{
    // The company is trimmed to "c1". The product is blank once trimmed, so it counts as not given
    // and the default is used.
    resultOf(CompanyContext::instance().resolve(QStringLiteral("  c1 "), QStringLiteral("   ")));
    EXPECT_EQ(CompanyContext::instance().companyId(), QStringLiteral("c1"));
    EXPECT_EQ(CompanyContext::instance().productId(), QStringLiteral("modular_tank"));
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("tenant_company_id")), QStringLiteral("c1"));

    CompanyContext &next = restart();
    // A new context does not read the preferences by itself; the tenant appears only after
    // loadFromCache().
    EXPECT_FALSE(next.isResolved());
    resultOf(next.loadFromCache());
    EXPECT_EQ(next.companyId(), QStringLiteral("c1"));
    EXPECT_EQ(next.productId(), QStringLiteral("modular_tank"));
}

TEST_F(CompanyContextTest, RefusedIdsChangeNothing)
{
    CompanyContext &context = CompanyContext::instance();
    resultOf(context.resolve(QStringLiteral("c1"), QStringLiteral("pool")));
    // The last pair has a good company and a bad product. It shows that both ids are checked
    // before either is stored, as "c1" must not become "c2".
    const struct {
        const char *company;
        const char *product;
    } refused[] = {{"   ", "other"}, {"a/b", "other"}, {".", "other"}, {"..", "other"}, {"c2", "x/y"}};
    for (const auto &ids : refused) {
        SCOPED_TRACE(ids.company);
        try {
            resultOf(context.resolve(QString::fromLatin1(ids.company), QString::fromLatin1(ids.product)));
            // Reached only when resolve() accepted a bad id. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const InvalidArgumentError &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        EXPECT_EQ(context.companyId(), QStringLiteral("c1"));
        EXPECT_EQ(context.productId(), QStringLiteral("pool"));
        // The product is looked up in the preferences too, so a refusal must leave the stored pair
        // alone as well as the one in memory.
        EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("tenant_product_id")), QStringLiteral("pool"));
    }
    try {
        resultOf(context.resolve(QStringLiteral(" "), QStringLiteral("p")));
    } catch (const InvalidArgumentError &error) {
        // The error names the argument at fault. The product "p" is valid here, so the blank
        // company is the only possible cause.
        EXPECT_EQ(error.name(), QStringLiteral("companyId"));
        EXPECT_EQ(error.message(), QStringLiteral("must not be empty"));
    }
}

TEST_F(CompanyContextTest, ClearForgetsTheTenantHereAndOnDisk)
{
    CompanyContext &context = CompanyContext::instance();
    resultOf(context.resolve(QStringLiteral("c1"), QStringLiteral("pool")));
    resultOf(context.clear());
    EXPECT_FALSE(context.isResolved());
    EXPECT_EQ(context.productId(), QStringLiteral("modular_tank"));
    // The keys are removed rather than emptied, so a later start finds nothing to restore.
    EXPECT_FALSE(LocalPreferences::instance().containsKey(QStringLiteral("tenant_company_id")));
    EXPECT_FALSE(LocalPreferences::instance().containsKey(QStringLiteral("tenant_product_id")));
    // EXPECT_THROW checks only the type of an exception, so the exact message needs a try block.
    try {
        context.companyId();
        ADD_FAILURE() << "no error";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("CompanyContext is not resolved. Authenticate "
                                                  "before accessing tenant-scoped Firestore data."));
    }
}

TEST_F(CompanyContextTest, ACorruptPreferencesFileLeavesTheTenantUnresolved)
{
    QFile file(QDir(dir_.path()).filePath(LocalPreferences::fileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off after the comma, although a complete company id stands before it. The
    // file must be rejected as a whole, not read up to the break.
    file.write("{\"tenant_company_id\": \"c1\",");
    file.close();

    // SetUp already created a preferences instance before the file was written, so a restart is
    // needed to have the file read.
    CompanyContext &context = restart();
    // The load completes without an exception: a damaged file counts as no stored tenant, unlike a
    // malformed id.
    resultOf(context.loadFromCache());
    EXPECT_FALSE(context.isResolved());
}

} // namespace
