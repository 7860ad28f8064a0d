#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/record_access/record_access_controller.h"
#include "features/offers/pages/record_access/record_access_sheet_config.h"
#include "features/offers/pages/record_access/record_access_sheet_mode.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

namespace features::offers {

// The state of one open access sheet. Every change emits `changed`. It edits a working copy;
// nothing is stored until `save`.
class RecordAccessSheetSession : public QObject {
    Q_OBJECT

public:
    explicit RecordAccessSheetSession(RecordAccessSheetConfig config, QObject *parent = nullptr);

    const RecordAccessSheetConfig &config() const { return config_; }
    // None until the users are loaded.
    const RecordAccessController *controller() const { return controller_ ? &*controller_ : nullptr; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    RecordAccessSheetMode mode() const { return mode_; }
    bool loadStarted() const { return loadStarted_; }

    // The first call loads the tenant's users; later calls do nothing. A failed load leaves the
    // session loading and goes to the global error handler.
    void ensureLoaded();
    void openUserPicker();
    void closeUserPicker();
    // Ignored until the users are loaded; returns to the manage body either way.
    void grantUser(const QString &userId);
    void revokeUser(const QString &userId);
    // Stores the working list and hands it to the config's `onSaved`. None when a save is already
    // running or the users are not loaded yet; a failure passes on with the working list kept.
    QCoro::Task<std::optional<QStringList>> save();

signals:
    void changed();

private:
    QCoro::Task<void> loadUsers();
    void setMode(RecordAccessSheetMode mode);

    RecordAccessSheetConfig config_;
    std::optional<RecordAccessController> controller_;
    bool loading_ = true;
    bool saving_ = false;
    RecordAccessSheetMode mode_ = RecordAccessSheetMode::manage;
    bool loadStarted_ = false;
};

} // namespace features::offers
