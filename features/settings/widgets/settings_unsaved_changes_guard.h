#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace features::settings {

// Wraps a settings page's scaffold so that leaving it with unsaved changes (back key, the
// header's back action or a programmatic pop) asks first: save (the page's save decides
// whether the page closes), leave without saving, or stay. Pages report "has changes" as
// "unsaved changes and no save running", so that a running save never traps the user.
class SettingsUnsavedChangesGuard : public QWidget {
    Q_OBJECT

public:
    using HasChanges = std::function<bool()>;
    using SaveAction = std::function<QCoro::Task<void>()>;

    SettingsUnsavedChangesGuard(HasChanges hasChanges, SaveAction save, QWidget *child, QWidget *parent = nullptr);
    ~SettingsUnsavedChangesGuard() override;

    QWidget *child() const { return child_; }
    bool hasChanges() const { return hasChanges_ && hasChanges_(); }

    // What a refused pop runs: asks, then saves or leaves. Public so tests can await it.
    QCoro::Task<void> handleRefusedPop();

protected:
    bool event(QEvent *event) override;

private:
    void installOnRoute();

    HasChanges hasChanges_;
    SaveAction save_;
    QWidget *child_;
    bool installed_ = false;
    bool asking_ = false;
};

} // namespace features::settings
