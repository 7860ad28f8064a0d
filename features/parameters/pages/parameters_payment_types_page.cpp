/*
 * Shows the payment types as draggable, editable rows and turns each add, edit, delete and drag
 * into a write of the whole list. The controller's tempPaymentTypes is the shared state:
 * rebuildList draws the rows from it, and each action passes a changed list built from it to
 * writePaymentTypes, which hands it to persistPaymentTypes through the base page's writeList. Rows
 * and editor callbacks refer to a type by index, so they fit only while the list order matches the
 * rows on screen.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_payment_types_page.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/calculator/utils/payment_type_adjustment_label.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_list_edits.h"
#include "features/parameters/widgets/parameters_drag_handle.h"
#include "features/parameters/widgets/payment_type_editor_sheet.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr int kRowVerticalPadding = 10;

} // namespace

ParametersPaymentTypesPage::ParametersPaymentTypesPage(QWidget *parent)
    : ParametersListEditorPage({QStringLiteral("parametersPaymentTypesPage"), QStringLiteral("payment_types_title"), QStringLiteral("add_payment_type"),
                                QStringLiteral("addPaymentType")}, [this] { addPaymentType(); }, parent)
{
    // Called here and not left to the base constructor, because a virtual call made there could
    // not reach this class's rebuildList.
    showRows();
}

ParametersPaymentTypesPage::~ParametersPaymentTypesPage() = default;

QCoro::Task<void> ParametersPaymentTypesPage::open(QWidget *context)
{
    // The right is read at the moment of the call. The page is passed as a factory, so calling
    // open builds nothing here by itself.
    return settings::OfferSettingsPageGate::open(context, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                 QStringLiteral("parameters_manager_only"),
                                                 [] { return new ParametersPaymentTypesPage; });
}

void ParametersPaymentTypesPage::rebuildList()
{
    // Clearing comes before the empty check, so the empty text and the rows both start from the
    // same cleared state.
    clearRows();
    const QList<PaymentTypeConfig> &types = controller_->tempPaymentTypes();
    if (types.isEmpty()) {
        showEmptyText(QStringLiteral("no_payment_types"), QStringLiteral("noPaymentTypes"));
        return;
    }
    beginRows([this](int oldIndex, int newIndex) { DetachedTask::start(reorderPaymentTypes(oldIndex, newIndex)); });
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
        // The text carries <b> markup, so both parts are escaped to keep a < or & in them literal.
        // The two-argument arg fills both places in one pass: a "%2" inside the translated prefix
        // would stay as text.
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
        // The callback copies i, since the loop variable is gone by the time of a tap. The last
        // argument marks the final row: with three types it is true for i = 2.
        addRow(content, handle, [this, i] { editPaymentType(i); }, i == types.size() - 1);
    }
}

void ParametersPaymentTypesPage::addPaymentType()
{
    PaymentTypeEditorSheet::Config config;
    config.titleKey = QStringLiteral("add_payment_type");
    config.confirmKey = QStringLiteral("add");
    // The sheet's callback holds the page by QPointer and answers false once it is gone. The list
    // is read on submit, not when the sheet opens, so the new type is appended to what is current
    // then.
    config.onSubmit = [self = QPointer<ParametersPaymentTypesPage>(this)](PaymentTypeConfig type) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->writePaymentTypes(ParametersListEdits::appended(self->controller_->tempPaymentTypes(), type));
    };
    PaymentTypeEditorSheet::show(this, config);
}

void ParametersPaymentTypesPage::editPaymentType(int index)
{
    // Compared with the current list, so an index from an outdated row opens no editor.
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
    // The write's result is dropped because this callback has none to return; writePaymentTypes
    // shows a refusal itself.
    config.onDelete = [self, index]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->writePaymentTypes(ParametersListEdits::removedAt(self->controller_->tempPaymentTypes(), index));
    };
    PaymentTypeEditorSheet::show(this, config);
}

QCoro::Task<bool> ParametersPaymentTypesPage::writePaymentTypes(QList<PaymentTypeConfig> types)
{
    // The lambda is mutable because it moves the captured list out, so it can deliver the list
    // only once.
    return writeList([types = std::move(types)](ParametersController &controller) mutable {
        return controller.persistPaymentTypes(std::move(types));
    });
}

QCoro::Task<void> ParametersPaymentTypesPage::reorderPaymentTypes(int oldIndex, int newIndex)
{
    const bool written = co_await whileAlive(
        this, writePaymentTypes(ParametersListEdits::moved(controller_->tempPaymentTypes(), oldIndex, newIndex)));
    // A refused move puts the rows back in the stored order.
    if (!written)
        rebuildList();
}

} // namespace features::parameters
