#pragma once

#include "core/models/bom_price_parameter.h"
#include "core/models/organization_settings_save_result.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace common {
class AppFormState;
class AppShake;
} // namespace common

namespace features::parameters {

class PriceParametersListCard;
class SettingsSaveButton;

// What the raw materials and the services pages share: the header, a list card of prices over
// the page's working copy, the save button, and the save itself. Leaving with unsaved changes is
// guarded by whoever opens the page (through hasUnsavedChanges and save).
class PriceParametersEditorPage : public QWidget {
    Q_OBJECT

public:
    ~PriceParametersEditorPage() override;

    // Valid, real changes and no save running.
    bool hasUnsavedChanges() const;
    bool isSaving() const { return saving_; }
    // Checks the user's rights and the form, saves, and closes the page once the firm's settings
    // took the prices; a refused or failed save says so and keeps the page open.
    QCoro::Task<void> save();
    void requestSave();

    PriceParametersListCard *listCard() const { return listCard_; }
    SettingsSaveButton *saveButton() const { return saveButton_; }

protected:
    struct Config {
        QString titleKey;
        QString savedKey;
        std::function<QList<BomPriceParameter>()> parameters;
        std::function<void(const QString &key, double value, PriceCurrency currency, bool isValid)> update;
        std::function<bool()> canSave;
        std::function<QCoro::Task<OrganizationSettingsSaveResult>()> save;
        // Shown above the list.
        QList<QWidget *> leading;
    };

    explicit PriceParametersEditorPage(QWidget *parent = nullptr);
    // Builds the page; the derived page calls it once its controller exists.
    void build(Config config);

private:
    void refresh();

    Config config_;
    std::unique_ptr<AppFormState> formState_;
    AppShake *shake_ = nullptr;
    PriceParametersListCard *listCard_ = nullptr;
    SettingsSaveButton *saveButton_ = nullptr;
    bool saving_ = false;
};

} // namespace features::parameters
