#pragma once

#include "features/features_namespace.h"
#include "features/parameters/controllers/parameters_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace common {
class AppFormState;
class AppLabeledTextField;
class AppLoadingSecondaryButton;
} // namespace common

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class SettingsSaveButton;

// The module dimensions, the VAT rate and the two exchange rates, written together when the user
// saves, and the links to the other pricing pages. Managers and the root user only: the page
// and every save check the signed-in user's rights at that moment.
class ParametersPage : public QWidget {
    Q_OBJECT

public:
    // The pricing pages the links open, in the order they are listed.
    enum class Link { volumePricingTiers, paymentTypes, productionStages, configuratorTemplates, thicknessRules };
    using PageOpener = std::function<QCoro::Task<void>(QWidget *context)>;
    // Pages of this feature built elsewhere install their opener; a link without one is not shown.
    static void setLinkOpener(Link link, PageOpener opener);
    static PageOpener linkOpener(Link link);

    explicit ParametersPage(QWidget *parent = nullptr);
    ~ParametersPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    ParametersController &controller() const { return *controller_; }
    AppLabeledTextField *field(ParametersController::Field field) const { return fields_.value(field); }
    SettingsSaveButton *saveButton() const { return save_; }
    AppLoadingSecondaryButton *refreshButton() const { return refresh_; }
    QWidget *linkRow(Link link) const { return links_.value(link); }
    bool isSaving() const { return saving_; }

    // Validates the form with feedback, then writes; closes the page after "parameters_saved".
    QCoro::Task<void> saveParameters();
    QCoro::Task<void> refreshRates();

private:
    QWidget *buildDimensionsCard();
    QWidget *buildKdvCard();
    QWidget *buildRatesCard();
    QWidget *buildLinks();
    AppLabeledTextField *makeField(ParametersController::Field field, const QString &labelKey, const QString &suffix,
                                   bool readOnly = false, const QString &fixedLabel = QString());
    void refreshState();

    std::shared_ptr<ParametersController> controller_;
    SettingsSingleColumnPageBody *body_;
    QHash<ParametersController::Field, AppLabeledTextField *> fields_;
    QHash<Link, QWidget *> links_;
    std::unique_ptr<AppFormState> formState_;
    SettingsSaveButton *save_ = nullptr;
    AppLoadingSecondaryButton *refresh_ = nullptr;
    QLabel *lastUpdated_ = nullptr;
    QLabel *usdSource_ = nullptr;
    QLabel *eurSource_ = nullptr;
    bool saving_ = false;
    bool refreshing_ = false;
};

} // namespace features::parameters
