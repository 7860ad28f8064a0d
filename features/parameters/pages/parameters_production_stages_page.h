#pragma once

#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_list_editor_page.h"

#include <QCoroTask>
#include <QStringList>

namespace features::parameters {

// The stages an order goes through, in their order: each row renames or deletes its stage, a
// drag handle moves it, and the button below adds one. Every change writes the whole list at
// once; the rows show a change only after the write went through.
class ParametersProductionStagesPage : public ParametersListEditorPage {
    Q_OBJECT

public:
    explicit ParametersProductionStagesPage(QWidget *parent = nullptr);
    ~ParametersProductionStagesPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    void addProductionStage();
    void editProductionStage(int index);
    // Writes `stages`; true when it went through and the rows show it. A refusal is shown as an
    // alert and changes nothing.
    QCoro::Task<bool> writeProductionStages(QStringList stages);
    QCoro::Task<void> reorderProductionStages(int oldIndex, int newIndex);

private:
    void rebuildList() override;
};

} // namespace features::parameters
