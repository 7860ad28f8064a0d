/*
 * Lists the production stages, plain strings without a separate id, and saves each add, rename,
 * delete and drag by writing the full list. Rows are drawn from the controller's
 * tempProductionStages, and the same list is the starting point for each change, which goes
 * through writeProductionStages and the base page's writeList to persistProductionStages. A stage
 * is known only by its position, so the index a row or editor holds must still match the list when
 * it is used.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_production_stages_page.h"

#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_list_edits.h"
#include "features/parameters/widgets/parameters_drag_handle.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace features::parameters {

namespace {

constexpr int kRowVerticalPadding = 12;

} // namespace

ParametersProductionStagesPage::ParametersProductionStagesPage(QWidget *parent)
    : ParametersListEditorPage({QStringLiteral("parametersProductionStagesPage"), QStringLiteral("production_stages_title"),
                                QStringLiteral("add_production_stage"), QStringLiteral("addProductionStage")}, [this] { addProductionStage(); }, parent)
{
    // Runs in this constructor's body, where virtual calls already reach this class's rebuildList;
    // in the base constructor they would not.
    showRows();
}

ParametersProductionStagesPage::~ParametersProductionStagesPage() = default;

QCoro::Task<void> ParametersProductionStagesPage::open(QWidget *context)
{
    // Passes the current user's right and a factory for the page, leaving it to the gate whether
    // the factory runs.
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersProductionStagesPage; });
}

void ParametersProductionStagesPage::rebuildList()
{
    // Old rows go first, also when the list has become empty and only the empty text follows.
    clearRows();
    const QStringList &stages = controller_->tempProductionStages();
    if (stages.isEmpty()) {
        showEmptyText(QStringLiteral("no_production_stages"), QStringLiteral("noProductionStages"));
        return;
    }
    // The drag callback cannot await anything, so the reorder is started as a detached task.
    beginRows([this](int oldIndex, int newIndex) { DetachedTask::start(reorderProductionStages(oldIndex, newIndex)); });
    for (int i = 0; i < stages.size(); ++i) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, kRowVerticalPadding, 0, kRowVerticalPadding);
        row->setSpacing(8);
        auto *label = new QLabel(stages.at(i));
        label->setObjectName(QStringLiteral("productionStageLabel"));
        row->addWidget(label, 1);
        auto *handle = new ParametersDragHandle;
        row->addWidget(handle);
        // Each row keeps its own copy of i for the tap. The flag is true only for the last row, i
        // = 3 in a list of four.
        addRow(content, handle, [this, i] { editProductionStage(i); }, i == stages.size() - 1);
    }
}

void ParametersProductionStagesPage::addProductionStage()
{
    ProductionStageEditorSheet::Config config;
    config.titleKey = QStringLiteral("add_production_stage");
    config.confirmKey = QStringLiteral("add");
    // Submitting can happen after the page is gone; the QPointer is then null and the callback
    // returns false without touching the controller.
    config.onSubmit = [self = QPointer<ParametersProductionStagesPage>(this)](QString label) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->writeProductionStages(
            ParametersListEdits::appended(self->controller_->tempProductionStages(), label));
    };
    ProductionStageEditorSheet::show(this, config);
}

void ParametersProductionStagesPage::editProductionStage(int index)
{
    // Guards the at(index) below, which requires an index from 0 to size - 1; for an empty list
    // every index is turned away.
    if (index < 0 || index >= controller_->tempProductionStages().size())
        return;
    const QPointer<ParametersProductionStagesPage> self(this);
    ProductionStageEditorSheet::Config config;
    config.titleKey = QStringLiteral("edit_production_stage");
    config.confirmKey = QStringLiteral("save");
    config.initialLabel = controller_->tempProductionStages().at(index);
    // Position and page are captured, not the list: the replacement is made in the list as it
    // stands on submit.
    config.onSubmit = [self, index](QString label) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->writeProductionStages(
            ParametersListEdits::replacedAt(self->controller_->tempProductionStages(), index, label));
    };
    config.onDelete = [self, index]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->writeProductionStages(
            ParametersListEdits::removedAt(self->controller_->tempProductionStages(), index));
    };
    ProductionStageEditorSheet::show(this, config);
}

QCoro::Task<bool> ParametersProductionStagesPage::writeProductionStages(QStringList stages)
{
    // Moving the captured list out needs a mutable lambda and leaves nothing to send on a second
    // call.
    return writeList([stages = std::move(stages)](ParametersController &controller) mutable {
        return controller.persistProductionStages(std::move(stages));
    });
}

QCoro::Task<void> ParametersProductionStagesPage::reorderProductionStages(int oldIndex, int newIndex)
{
    // The moved list is built from the order before the drag. If the write is refused, the rows
    // are drawn again from the controller's list, which undoes the drag on screen.
    const bool written = co_await whileAlive(
        this, writeProductionStages(ParametersListEdits::moved(controller_->tempProductionStages(), oldIndex, newIndex)));
    if (!written)
        rebuildList();
}

} // namespace features::parameters
