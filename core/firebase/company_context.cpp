/*
 * Keeps the process's tenant in one object, created on first use, and mirrors it to the local
 * preferences. loadFromCache() brings the stored pair back, resolve() sets and stores a new one,
 * clear() drops both. An empty companyId_ is what marks the tenant as unresolved, and ids pass
 * FirestorePathResolver::validateSegment before they are assigned.
 */
#include "core/firebase/company_context.h"

#include "core/firebase/firestore_path_resolver.h"
#include "core/stores/local_preferences.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"

#include <memory>

namespace core {

namespace {

// A pointer rather than a plain static object, so that resetForTesting() can destroy the instance;
// a reference taken before that must not be used afterwards.
std::unique_ptr<CompanyContext> &slot()
{
    static std::unique_ptr<CompanyContext> context;
    return context;
}

} // namespace

CompanyContext &CompanyContext::instance()
{
    auto &context = slot();
    // Plain new, because std::make_unique cannot reach the private constructor.
    if (!context)
        context.reset(new CompanyContext);
    return *context;
}

void CompanyContext::resetForTesting()
{
    slot().reset();
}

QString CompanyContext::companyId() const
{
    if (!isResolved())
        throw StateError(QStringLiteral("CompanyContext is not resolved. Authenticate before "
                                        "accessing tenant-scoped Firestore data."));
    return companyId_;
}

bool CompanyContext::isResolved() const
{
    return !companyId_.isEmpty();
}

QCoro::Task<void> CompanyContext::loadFromCache()
{
    auto &preferences = LocalPreferences::instance();
    const auto storedCompany = preferences.getString(QString::fromLatin1(kCompanyIdKey));
    if (!storedCompany || storedCompany->isEmpty()) {
        companyId_.clear();
        co_return;
    }
    // A missing key and a stored empty string end the same way, with the default product.
    QString product = preferences.getString(QString::fromLatin1(kProductIdKey)).value_or(QString());
    if (product.isEmpty())
        product = QString::fromLatin1(kDefaultProductId);
    try {
        FirestorePathResolver::validateSegment(QStringLiteral("companyId"), *storedCompany);
        FirestorePathResolver::validateSegment(QStringLiteral("productId"), product);
    } catch (...) {
        // A hand-edited or damaged file must not aim tenant paths somewhere else.
        companyId_.clear();
        throw;
    }
    // Assigned only after both ids have passed, so a valid company is not paired with a refused
    // product.
    companyId_ = *storedCompany;
    productId_ = product;
    co_return;
}

QCoro::Task<void> CompanyContext::resolve(QString companyId, QString productId)
{
    const QString company = companyId.trimmed();
    if (company.isEmpty())
        throw InvalidArgumentError(QStringLiteral("companyId"), QStringLiteral("must not be empty"));
    // With companyId " acme " and a productId of blanks, the tenant becomes "acme" with
    // "modular_tank".
    QString product = productId.trimmed();
    if (product.isEmpty())
        product = QString::fromLatin1(kDefaultProductId);
    FirestorePathResolver::validateSegment(QStringLiteral("companyId"), company);
    FirestorePathResolver::validateSegment(QStringLiteral("productId"), product);

    companyId_ = company;
    productId_ = product;
    LocalPreferences::instance().setValues({
        {QString::fromLatin1(kCompanyIdKey), company},
        {QString::fromLatin1(kProductIdKey), product},
    });
    // Nothing is awaited here, but co_return makes this a coroutine: a refusal thrown above is
    // kept in the task and surfaces when the caller awaits it.
    co_return;
}

QCoro::Task<void> CompanyContext::clear()
{
    companyId_.clear();
    productId_ = QString::fromLatin1(kDefaultProductId);
    LocalPreferences::instance().remove(
        QStringList{QString::fromLatin1(kCompanyIdKey), QString::fromLatin1(kProductIdKey)});
    co_return;
}

} // namespace core
