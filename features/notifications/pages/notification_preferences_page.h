#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/notifications/controllers/notification_preferences_controller.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <memory>
#include <optional>

namespace common {
class AppLoadingPrimaryButton;
class AppSwitchRow;
class SettingsSingleColumnPageBody;
} // namespace common

namespace features::notifications {

// The signed-in user's notification switches: one per kind of order event the user's rights
// touch. The page closes itself for a user who has none to show, or without the back end.
class NotificationPreferencesPage : public QWidget {
    Q_OBJECT

public:
    explicit NotificationPreferencesPage(QWidget *parent = nullptr);
    ~NotificationPreferencesPage() override;

    const NotificationPreferencesController &controller() const { return *controller_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool hasUnsavedChanges() const { return controller_->hasUnsavedChanges() && !saving_; }

    AppSwitchRow *switchRow(NotificationPreferenceKey key) const { return rows_.value(key); }
    AppLoadingPrimaryButton *saveButton() const { return save_; }

    // Shared by the save button and the unsaved-changes guard; does nothing without changes or
    // while a save runs.
    QCoro::Task<void> save();

private:
    QCoro::Task<void> load();
    void buildList();
    void refreshSaveButton();
    bool isMounted() const;

    std::shared_ptr<NotificationPreferencesController> controller_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    QMap<NotificationPreferenceKey, AppSwitchRow *> rows_;
    AppLoadingPrimaryButton *save_ = nullptr;
    std::optional<auth::AppUser> user_;
    bool loading_ = true;
    bool saving_ = false;
};

} // namespace features::notifications
