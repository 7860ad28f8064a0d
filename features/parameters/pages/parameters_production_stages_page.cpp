#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_production_stages_page.h"

#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_list_edits.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "features/parameters/widgets/parameters_drag_handle.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/parameters/widgets/parameters_reorderable_list.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr int kRowVerticalPadding = 12;

QWidget *dividerLine()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    VyrelThemeScope::followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
        line->setPalette(palette);
        line->setAutoFillBackground(true);
    });
    return line;
}

} // namespace

ParametersProductionStagesPage::ParametersProductionStagesPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<ParametersController>())
{
    setObjectName(QStringLiteral("parametersProductionStagesPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("production_stages_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only")))
        return;

    listHost_ = new QWidget;
    auto *listColumn = new QVBoxLayout(listHost_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *add = new ParametersAddButton(LabelTranslation::translate(QStringLiteral("add_production_stage")),
                                        [this] { addProductionStage(); }, 12);
    add->setObjectName(QStringLiteral("addProductionStage"));
    VyrelThemeScope::followLanguage(add, [add] {
        add->button()->setText(LabelTranslation::translate(QStringLiteral("add_production_stage")));
    });
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(new ParametersSectionCard({QStringLiteral("production_stages_title"), false, false}, {listHost_, add}));
    contentColumn->addStretch(1);
    body_->setContent(content);
    rebuildList();
    VyrelThemeScope::followLanguage(listHost_, [this] { rebuildList(); });
}

ParametersProductionStagesPage::~ParametersProductionStagesPage() = default;

QCoro::Task<void> ParametersProductionStagesPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersProductionStagesPage; });
}

void ParametersProductionStagesPage::rebuildList()
{
    QLayout *column = listHost_->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    list_ = nullptr;
    const QStringList &stages = controller_->tempProductionStages();
    if (stages.isEmpty()) {
        auto *empty = new QLabel(LabelTranslation::translate(QStringLiteral("no_production_stages")));
        empty->setObjectName(QStringLiteral("noProductionStages"));
        VyrelThemeScope::followTheme(empty, [empty] {
            QPalette palette = empty->palette();
            palette.setColor(QPalette::WindowText, AppUiColorConstants::textHint(VyrelThemeScope::isDark()));
            empty->setPalette(palette);
        });
        column->addWidget(empty);
        return;
    }
    list_ = new ParametersReorderableList(
        [this](int oldIndex, int newIndex) { DetachedTask::start(reorderProductionStages(oldIndex, newIndex)); });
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
        auto *entry = new QWidget;
        auto *entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(0);
        entryColumn->addWidget(new ParametersTappableListRow([this, i] { editProductionStage(i); }, content));
        if (i < stages.size() - 1)
            entryColumn->addWidget(dividerLine());
        list_->addRow(entry, handle);
    }
    column->addWidget(list_);
}

void ParametersProductionStagesPage::addProductionStage()
{
    ProductionStageEditorSheet::Config config;
    config.titleKey = QStringLiteral("add_production_stage");
    config.confirmKey = QStringLiteral("add");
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
    if (index < 0 || index >= controller_->tempProductionStages().size())
        return;
    const QPointer<ParametersProductionStagesPage> self(this);
    ProductionStageEditorSheet::Config config;
    config.titleKey = QStringLiteral("edit_production_stage");
    config.confirmKey = QStringLiteral("save");
    config.initialLabel = controller_->tempProductionStages().at(index);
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
    const QPointer<ParametersProductionStagesPage> self(this);
    // The rights are read again now: they may have been taken away while the page was open.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return false;
    }
    const std::shared_ptr<ParametersController> controller = controller_;
    const OrganizationSettingsSaveResult result = co_await controller->persistProductionStages(std::move(stages));
    if (!self)
        co_return !result.failed();
    if (const auto messageKey = ParametersSaveFeedback::failureMessageKey(result)) {
        AppSnackBar::show(this, LabelTranslation::translate(*messageKey), AppSnackBarType::alert);
        co_return false;
    }
    rebuildList();
    co_return true;
}

QCoro::Task<void> ParametersProductionStagesPage::reorderProductionStages(int oldIndex, int newIndex)
{
    const QPointer<ParametersProductionStagesPage> self(this);
    const bool written = co_await writeProductionStages(
        ParametersListEdits::moved(controller_->tempProductionStages(), oldIndex, newIndex));
    if (self && !written)
        rebuildList();
}

} // namespace features::parameters
