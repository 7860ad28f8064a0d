#pragma once

#include "features/calculator/models/configurator_template.h"
#include "features/calculator/services/configurator_template_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <exception>
#include <optional>

namespace features::calculator {

// A template with the volume it holds, as the lists show it.
struct ConfiguratorTemplateEntry {
    ConfiguratorTemplate configuratorTemplate;
    double volumeM3 = 0;
};

// Outer sizes of a template's tank, in metres.
struct ConfiguratorTemplateDimensions {
    double height = 0;
    double length = 0;
    double width = 0;
};

// The firm's templates for every screen that lists them: one live watch per tenant, kept while
// the process runs and stopped at sign-out; creating, deleting and applying a template.
class ConfiguratorTemplateController : public QObject {
    Q_OBJECT

public:
    static ConfiguratorTemplateController &instance();
    // Tests: the next instance() is a fresh controller (the running watch is cancelled).
    static void resetInstanceForTesting();

    ~ConfiguratorTemplateController() override;

    const QList<ConfiguratorTemplate> &templates() const { return templates_; }
    bool isLoading() const { return isLoading_; }
    // The failure that ended the last watch, or null.
    std::exception_ptr error() const { return error_; }
    // Every template with its volume: smaller tanks first, equal volumes by description
    // regardless of case.
    QList<ConfiguratorTemplateEntry> sortedEntries() const;

    // Watches the current tenant's templates; nothing changes while a healthy watch of that
    // tenant runs. Without a tenant, stops watching.
    QCoro::Task<void> startWatching();
    QCoro::Task<void> stopWatching();

    // Managers and the root only. Throws InvalidArgumentError for a description or geometry out
    // of bounds, StateError without a signed-in user, ConfiguratorTemplateNotAllowedException
    // for anyone else, and whatever the service throws.
    QCoro::Task<void> create(ConfiguratorTemplate value);
    QCoro::Task<void> deleteTemplate(ConfiguratorTemplate value);

    // Puts the template's size into the configurator, one axis value after the other; the
    // official-project and stainless choices stay.
    void apply(const ConfiguratorTemplate &value);

    static double volumeFor(const ConfiguratorTemplate &value);
    static ConfiguratorTemplateDimensions dimensionsFor(const ConfiguratorTemplate &value);
    // Whether the signed-in user may create and delete templates.
    static bool canManage();

Q_SIGNALS:
    // The list, the loading flag or the error changed.
    void stateChanged();

private:
    ConfiguratorTemplateController() = default;

    static void validate(const ConfiguratorTemplate &value);
    static QString currentUserId();
    static void requireManager();
    void cancelSubscription();

    ConfiguratorTemplateService service_;
    std::optional<ConfiguratorTemplateSubscription> subscription_;
    std::optional<QString> watchedCompany_;
    QList<ConfiguratorTemplate> templates_;
    bool isLoading_ = false;
    std::exception_ptr error_;
    // Bumped at every new watch, so a late call of a replaced one changes nothing.
    int generation_ = 0;
};

} // namespace features::calculator
