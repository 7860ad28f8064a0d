/*
 * Keeps a live list of one firm's configurator templates and guards the creating and deleting of
 * them. startWatching() subscribes through the service, whose callbacks replace the shared state
 * and emit stateChanged(). Each new subscription and each stop raises generation_, so late
 * callbacks of an earlier subscription are ignored. Writes are checked here and passed to the
 * service without touching templates_; the list changes when the watch reports.
 */
#include "features/calculator/controllers/configurator_template_controller.h"

#include "core/firebase/company_context.h"
#include "core/stores/app_settings.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "features/auth/utils/current_user.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/bom_calculator_service.h"

#include <algorithm>
#include <memory>

namespace features::calculator {

namespace {

// Holds the one controller, empty until instance() is first called, and lets the test reset reach
// the same pointer.
std::unique_ptr<ConfiguratorTemplateController> &slot()
{
    static std::unique_ptr<ConfiguratorTemplateController> controller;
    return controller;
}

} // namespace

ConfiguratorTemplateController &ConfiguratorTemplateController::instance()
{
    if (!slot())
        slot().reset(new ConfiguratorTemplateController);
    return *slot();
}

void ConfiguratorTemplateController::resetInstanceForTesting()
{
    // Destroying the controller also cancels its subscription. References obtained from instance()
    // earlier are invalid afterwards.
    slot().reset();
}

ConfiguratorTemplateController::~ConfiguratorTemplateController()
{
    // The watch callbacks capture this, so the subscription has to end before the members go.
    cancelSubscription();
}

QList<ConfiguratorTemplateEntry> ConfiguratorTemplateController::sortedEntries() const
{
    QList<ConfiguratorTemplateEntry> entries;
    entries.reserve(templates_.size());
    // The volume is worked out once per template here instead of on each comparison during the
    // sort.
    for (const ConfiguratorTemplate &t : templates_)
        entries.append({t, volumeFor(t)});
    // Smallest volume first, equal volumes by description regardless of case; entries equal in
    // both keep the order the service gave.
    std::stable_sort(entries.begin(), entries.end(), [](const ConfiguratorTemplateEntry &a, const ConfiguratorTemplateEntry &b) {
        if (a.volumeM3 != b.volumeM3)
            return a.volumeM3 < b.volumeM3;
        return a.configuratorTemplate.description.toLower() < b.configuratorTemplate.description.toLower();
    });
    return entries;
}

void ConfiguratorTemplateController::cancelSubscription()
{
    if (subscription_) {
        subscription_->cancel();
        subscription_.reset();
    }
}

QCoro::Task<void> ConfiguratorTemplateController::startWatching()
{
    const CompanyContext &context = CompanyContext::instance();
    if (!context.isResolved()) {
        co_await stopWatching();
        co_return;
    }
    const QString companyId = context.companyId();
    // A running watch of the same firm is left alone, so repeated calls are cheap. After an error
    // the call goes on and subscribes again.
    if (subscription_ && watchedCompany_ == companyId && !error_)
        co_return;

    cancelSubscription();
    // The callbacks carry this number by value. If the first watch has 1 and a change of firm
    // raises it to 2, a late answer carrying 1 is dropped.
    const int generation = ++generation_;
    watchedCompany_ = companyId;
    // Cleared and announced before the first answer, so listeners see an empty loading list and
    // not the previous firm's templates.
    templates_.clear();
    isLoading_ = true;
    error_ = nullptr;
    Q_EMIT stateChanged();
    subscription_ = service_.watch(
        [this, generation](const QList<ConfiguratorTemplate> &templates) {
            if (generation != generation_)
                return;
            templates_ = templates;
            error_ = nullptr;
            isLoading_ = false;
            Q_EMIT stateChanged();
        },
        [this, generation](std::exception_ptr error) {
            if (generation != generation_)
                return;
            // templates_ is left as it was, so the list last received stays available beside the
            // error.
            error_ = error;
            isLoading_ = false;
            // Dropped, so the next startWatching subscribes again even for the same firm.
            cancelSubscription();
            Q_EMIT stateChanged();
        });
}

QCoro::Task<void> ConfiguratorTemplateController::stopWatching()
{
    // Raised before anything is cleared, so a callback still under way cannot fill the list again.
    ++generation_;
    cancelSubscription();
    watchedCompany_.reset();
    templates_.clear();
    error_ = nullptr;
    isLoading_ = false;
    Q_EMIT stateChanged();
    // Nothing is awaited here; the co_return only makes the function a coroutine.
    co_return;
}

void ConfiguratorTemplateController::validate(const ConfiguratorTemplate &value)
{
    if (value.description.trimmed().size() > ConfiguratorTemplate::kMaxDescriptionLength)
        throw InvalidArgumentError(QStringLiteral("description"), QStringLiteral("must be within the configured length limit"));
    if (!value.isWithinLimits())
        throw InvalidArgumentError(QStringLiteral("template"), QStringLiteral("Template geometry is outside configurator limits."));
}

QString ConfiguratorTemplateController::currentUserId()
{
    // The user is looked up on each call, so a sign-out between two actions is noticed.
    const std::optional<auth::AppUser> user = auth::CurrentUser::get();
    if (!user)
        throw StateError(QStringLiteral("A signed-in user is required to manage templates."));
    return user->id();
}

bool ConfiguratorTemplateController::canManage()
{
    // Managing templates hangs on the same policy as sharing the price, so a change to that policy
    // changes both.
    return auth::UserEditPolicy::canShareConfiguratorPrice(auth::CurrentUser::get());
}

void ConfiguratorTemplateController::requireManager()
{
    // The back end's rules refuse the write as well; this spares the round trip and names why.
    if (!canManage())
        throw ConfiguratorTemplateNotAllowedException();
}

QCoro::Task<void> ConfiguratorTemplateController::create(ConfiguratorTemplate value)
{
    // The checks run before the service is called, and the first to fail decides the exception:
    // bad input, then no signed-in user, then a missing role.
    validate(value);
    const QString userId = currentUserId();
    requireManager();
    co_await service_.create(std::move(value), userId);
}

QCoro::Task<void> ConfiguratorTemplateController::deleteTemplate(ConfiguratorTemplate value)
{
    // Called only for its exception: a missing sign-in is reported as such before the role is
    // looked at.
    currentUserId();
    requireManager();
    co_await service_.deleteTemplate(std::move(value));
}

void ConfiguratorTemplateController::apply(const ConfiguratorTemplate &value)
{
    // Sets the geometry alone, one setter after another, and leaves the configurator's other
    // values as they are. There is no role check, since applying is open to everyone.
    TankConfiguratorController &configurator = tankConfigController();
    configurator.setAFull(value.aFull);
    configurator.setAHalf(value.aHalf);
    configurator.setBFull(value.bFull);
    configurator.setBHalf(value.bHalf);
    configurator.setHFull(value.hFull);
    configurator.setHHalf(value.hHalf);
}

double ConfiguratorTemplateController::volumeFor(const ConfiguratorTemplate &value)
{
    // A throwaway tank, so the live configurator is not disturbed. The two fixed settings at the
    // end put all templates on the same footing for comparison.
    TankParametersModel tank;
    tank.aFull = value.aFull;
    tank.aHalf = value.aHalf ? 1 : 0;
    tank.bFull = value.bFull;
    tank.bHalf = value.bHalf ? 1 : 0;
    tank.hFull = value.hFull;
    tank.hHalf = value.hHalf ? 1 : 0;
    tank.isOfficial = false;
    tank.isStainless = true;
    // The thickness rules are read from the settings on each call, so the volumes follow a change
    // there the next time they are worked out.
    return BomCalculatorService(tank, AppSettings::instance().thicknessRules()).volumeM3();
}

ConfiguratorTemplateDimensions ConfiguratorTemplateController::dimensionsFor(const ConfiguratorTemplate &value)
{
    const AppSettings &settings = AppSettings::instance();
    // With a full width of 1000 and a half width of 500 in the settings, aFull 2 with aHalf gives
    // 2 * 1.0 + 0.5 = 2.5.
    const double full = settings.fullModuleWidth() / 1000.0;
    const double fullHeight = settings.fullModuleLength() / 1000.0;
    const double half = settings.halfModuleWidth() / 1000.0;
    ConfiguratorTemplateDimensions d;
    d.length = value.aFull * full + (value.aHalf ? half : 0);
    d.width = value.bFull * full + (value.bHalf ? half : 0);
    // Full modules count by their length here, not by their width as in the two lines above.
    d.height = value.hFull * fullHeight + (value.hHalf ? half : 0);
    return d;
}

} // namespace features::calculator
