#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_payment_types_page.h"

#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/calculator/utils/payment_type_adjustment_label.h"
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
#include "features/parameters/widgets/payment_type_editor_sheet.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/navigation/app_navigator.h"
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

constexpr int kRowVerticalPadding = 10;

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

ParametersPaymentTypesPage::ParametersPaymentTypesPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<ParametersController>())
{
    setObjectName(QStringLiteral("parametersPaymentTypesPage"));
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("payment_types_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only")))
        return;

    listHost_ = new QWidget;
    auto *listColumn = new QVBoxLayout(listHost_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *add = new ParametersAddButton(LabelTranslation::translate(QStringLiteral("add_payment_type")),
                                        [this] { addPaymentType(); }, 12);
    add->setObjectName(QStringLiteral("addPaymentType"));
    VyrelThemeScope::followLanguage(add, [add] {
        add->button()->setText(LabelTranslation::translate(QStringLiteral("add_payment_type")));
    });
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(new ParametersSectionCard({QStringLiteral("payment_types_title"), false, false}, {listHost_, add}));
    contentColumn->addStretch(1);
    body_->setContent(content);
    rebuildList();
    // The adjustment labels are written in the user's notation.
    VyrelThemeScope::followLanguage(listHost_, [this] { rebuildList(); });
}

ParametersPaymentTypesPage::~ParametersPaymentTypesPage() = default;

QCoro::Task<void> ParametersPaymentTypesPage::open(QWidget *context)
{
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersPaymentTypesPage; });
}

void ParametersPaymentTypesPage::rebuildList()
{
    QLayout *column = listHost_->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    list_ = nullptr;
    const QList<PaymentTypeConfig> &types = controller_->tempPaymentTypes();
    if (types.isEmpty()) {
        auto *empty = new QLabel(LabelTranslation::translate(QStringLiteral("no_payment_types")));
        empty->setObjectName(QStringLiteral("noPaymentTypes"));
        VyrelThemeScope::followTheme(empty, [empty] {
            QPalette palette = empty->palette();
            palette.setColor(QPalette::WindowText, AppUiColorConstants::textHint(VyrelThemeScope::isDark()));
            empty->setPalette(palette);
        });
        column->addWidget(empty);
        return;
    }
    list_ = new ParametersReorderableList(
        [this](int oldIndex, int newIndex) { DetachedTask::start(reorderPaymentTypes(oldIndex, newIndex)); });
    const QString language = AppSettings::instance().locale();
    for (int i = 0; i < types.size(); ++i) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, kRowVerticalPadding, 0, kRowVerticalPadding);
        row->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *label = new QLabel(types.at(i).label());
        label->setObjectName(QStringLiteral("paymentTypeLabel"));
        auto *adjustment = new QLabel(
            QStringLiteral("%1 <b>%2</b>")
                .arg(LabelTranslation::translate(QStringLiteral("payment_type_adjustment_prefix")).toHtmlEscaped(),
                     calculator::PaymentTypeAdjustmentLabel::format(types.at(i), language).toHtmlEscaped()));
        adjustment->setObjectName(QStringLiteral("paymentTypeAdjustment"));
        VyrelThemeScope::colorLabel(adjustment, &VyrelColorScheme::mutedForeground);
        texts->addWidget(label);
        texts->addWidget(adjustment);
        row->addLayout(texts, 1);
        auto *handle = new ParametersDragHandle;
        row->addWidget(handle);
        auto *entry = new QWidget;
        auto *entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(0);
        entryColumn->addWidget(new ParametersTappableListRow([this, i] { editPaymentType(i); }, content));
        if (i < types.size() - 1)
            entryColumn->addWidget(dividerLine());
        list_->addRow(entry, handle);
    }
    column->addWidget(list_);
}

void ParametersPaymentTypesPage::addPaymentType()
{
    PaymentTypeEditorSheet::Config config;
    config.titleKey = QStringLiteral("add_payment_type");
    config.confirmKey = QStringLiteral("add");
    config.onSubmit = [self = QPointer<ParametersPaymentTypesPage>(this)](PaymentTypeConfig type) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->writePaymentTypes(ParametersListEdits::appended(self->controller_->tempPaymentTypes(), type));
    };
    PaymentTypeEditorSheet::show(this, config);
}

void ParametersPaymentTypesPage::editPaymentType(int index)
{
    if (index < 0 || index >= controller_->tempPaymentTypes().size())
        return;
    const QPointer<ParametersPaymentTypesPage> self(this);
    PaymentTypeEditorSheet::Config config;
    config.titleKey = QStringLiteral("edit_payment_type");
    config.confirmKey = QStringLiteral("save");
    config.editing = controller_->tempPaymentTypes().at(index);
    config.onSubmit = [self, index](PaymentTypeConfig type) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->writePaymentTypes(
            ParametersListEdits::replacedAt(self->controller_->tempPaymentTypes(), index, type));
    };
    config.onDelete = [self, index]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->writePaymentTypes(ParametersListEdits::removedAt(self->controller_->tempPaymentTypes(), index));
    };
    PaymentTypeEditorSheet::show(this, config);
}

QCoro::Task<bool> ParametersPaymentTypesPage::writePaymentTypes(QList<PaymentTypeConfig> types)
{
    const QPointer<ParametersPaymentTypesPage> self(this);
    // The rights are read again now: they may have been taken away while the page was open.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return false;
    }
    const std::shared_ptr<ParametersController> controller = controller_;
    const OrganizationSettingsSaveResult result = co_await controller->persistPaymentTypes(std::move(types));
    if (!self)
        co_return !result.failed();
    if (const auto messageKey = ParametersSaveFeedback::failureMessageKey(result)) {
        AppSnackBar::show(this, LabelTranslation::translate(*messageKey), AppSnackBarType::alert);
        co_return false;
    }
    rebuildList();
    co_return true;
}

QCoro::Task<void> ParametersPaymentTypesPage::reorderPaymentTypes(int oldIndex, int newIndex)
{
    const QPointer<ParametersPaymentTypesPage> self(this);
    const bool written =
        co_await writePaymentTypes(ParametersListEdits::moved(controller_->tempPaymentTypes(), oldIndex, newIndex));
    // A refused move puts the rows back in the stored order.
    if (self && !written)
        rebuildList();
}

} // namespace features::parameters
