#pragma once

#include "features/features_namespace.h"
#include "features/parameters/controllers/parameters_controller.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class ParametersAddButton;
class VolumePricingTierRow;

// The volume pricing tiers: a list of tiers, each from a minimum volume upward with its margin
// and largest discount. Every confirmed add, edit or delete is written at once; a list that
// cannot be saved, or a write the firm's settings did not take, is reported and leaves the list
// as it was.
class ParametersVolumePricingPage : public QWidget {
    Q_OBJECT

public:
    explicit ParametersVolumePricingPage(QWidget *parent = nullptr);
    ~ParametersVolumePricingPage() override;

    // Pushes the page when the signed-in user may edit the prices; otherwise only the refusal.
    static QCoro::Task<void> open(QWidget *context);

    ParametersController &controller() const { return *controller_; }
    const QList<VolumePricingTierRow *> &rows() const { return rows_; }
    ParametersAddButton *addButton() const { return addButton_; }
    QLabel *emptyLabel() const { return empty_; }
    bool isWriting() const { return writing_; }

    void addTier();
    // `position` in the list by minimum volume; outside it nothing happens.
    void editTier(qsizetype position);

private:
    QCoro::Task<void> apply(std::function<QCoro::Task<ParametersController::VolumePricingTiersChange>()> change);
    void rebuildCard();

    ParametersController *controller_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    QList<VolumePricingTierRow *> rows_;
    ParametersAddButton *addButton_ = nullptr;
    QLabel *empty_ = nullptr;
    bool writing_ = false;
};

} // namespace features::parameters
