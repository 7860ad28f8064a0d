#pragma once

#include "cloud/documents/query_snapshot.h"
#include "features/calculator/models/configurator_template.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>

#include <exception>
#include <functional>
#include <memory>

namespace features::calculator {

// The handle of a running template watch. `cancel` ends it: no callback runs afterwards.
class ConfiguratorTemplateSubscription {
public:
    ConfiguratorTemplateSubscription() = default;
    explicit ConfiguratorTemplateSubscription(std::function<void()> cancel);

    void cancel();

private:
    std::shared_ptr<std::function<void()>> cancel_;
};

// The firm's template documents: the live list, creation and deletion. Holds no state.
class ConfiguratorTemplateService {
public:
    using ListCallback = std::function<void(const QList<ConfiguratorTemplate> &)>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;

    // Every template of the tenant, again after each change. With no tenant resolved, one empty
    // list. A failure of the listener ends the watch with one call of `onError`.
    ConfiguratorTemplateSubscription watch(ListCallback onList, ErrorCallback onError) const;

    // Throws ConfiguratorTemplateException (duplicate geometry, the firm's 50 templates reached),
    // the connectivity guard's failure or the store's.
    QCoro::Task<void> create(ConfiguratorTemplate value, QString userId) const;
    // A missing document is not an error.
    QCoro::Task<void> deleteTemplate(ConfiguratorTemplate value) const;

    // One document that does not read is left out (and logged) so the others still show.
    static QList<ConfiguratorTemplate> templatesOf(const cloud::QuerySnapshot &snapshot);
};

} // namespace features::calculator
