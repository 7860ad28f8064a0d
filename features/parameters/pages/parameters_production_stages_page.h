#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class ParametersController;
class ParametersReorderableList;

// The stages an order goes through, in their order: each row renames or deletes its stage, a
// drag handle moves it, and the button below adds one. Every change writes the whole list at
// once; the rows show a change only after the write went through.
class ParametersProductionStagesPage : public QWidget {
    Q_OBJECT

public:
    explicit ParametersProductionStagesPage(QWidget *parent = nullptr);
    ~ParametersProductionStagesPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    ParametersController &controller() const { return *controller_; }
    ParametersReorderableList *list() const { return list_; }

    void addProductionStage();
    void editProductionStage(int index);
    // Writes `stages`; true when it went through and the rows show it. A refusal is shown as an
    // alert and changes nothing.
    QCoro::Task<bool> writeProductionStages(QStringList stages);
    QCoro::Task<void> reorderProductionStages(int oldIndex, int newIndex);

private:
    void rebuildList();

    std::shared_ptr<ParametersController> controller_;
    SettingsSingleColumnPageBody *body_;
    QWidget *listHost_ = nullptr;
    ParametersReorderableList *list_ = nullptr;
};

} // namespace features::parameters
