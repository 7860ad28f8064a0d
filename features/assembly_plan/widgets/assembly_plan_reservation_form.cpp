/*
 * Creates or edits an entry of the assembly plan: an order assigned to the day, a placeholder with
 * free text, or a blocked day. The sheet keeps the entry type and the typed texts in members and
 * builds its whole column anew from them whenever the type changes, so input outlives the widgets
 * it was typed into. Picking an order or saving first passes the result to the callback and then
 * closes the route with true. The coroutine that opened the sheet waits for that close and only
 * then reads the result.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_plan_reservation_form.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/isolate_vyrel_field_semantics.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/widgets/assembly_plan_day_block_note_field.h"
#include "features/assembly_plan/widgets/assembly_plan_unscheduled_orders_list.h"
#include "features/assembly_plan/widgets/assembly_vyrel_sheet_scaffold.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace features::assembly_plan {

using orders::Order;

namespace {

// Every type other than a day block opens as a placeholder. A stored reservation therefore does
// not start in the assignment type, which is where a new entry begins.
AssemblyPlanFormEntryType entryTypeOf(AssemblyReservationType type)
{
    return type == AssemblyReservationType::dayBlock ? AssemblyPlanFormEntryType::dayBlock
                                                     : AssemblyPlanFormEntryType::placeholder;
}

// Gives the suffix for the option widgets' object names; the visible text comes from
// entryTypeLabelKey instead.
QString entryTypeName(AssemblyPlanFormEntryType type)
{
    switch (type) {
    case AssemblyPlanFormEntryType::assemblyDateAssignment: return QStringLiteral("assemblyDateAssignment");
    case AssemblyPlanFormEntryType::placeholder: return QStringLiteral("placeholder");
    case AssemblyPlanFormEntryType::dayBlock: return QStringLiteral("dayBlock");
    }
    return QString();
}

// Makes a field that starts with the given text and reports edits through onChanged. The callers
// use it to write each edit straight into a member, which is what lets a rebuild restore the text.
// The field has no parent yet, so the caller has to add it to a layout.
AppLabeledTextField *textField(const QString &labelKey, const QString &objectName, const QString &text,
                               AppTextCapitalization capitalization, std::function<void(const QString &)> onChanged)
{
    const QString label = LabelTranslation::translateTitleCase(labelKey);
    AppLabeledTextField::Options options;
    options.label = label;
    options.capitalization = capitalization;
    options.onChanged = std::move(onChanged);
    auto *field = new AppLabeledTextField(options);
    field->setObjectName(objectName);
    field->setText(text);
    isolateVyrelFieldSemantics(field->editor(), label);
    return field;
}

} // namespace

// The parameter is moved into initial_, so the later initialisers must read the member and not the
// parameter. Members are initialised in the order of their declaration in the class, so initial_
// has to stay declared ahead of the texts and the entry type. A missing reservation or a missing
// text becomes an empty string.
AssemblyPlanReservationFormSheet::AssemblyPlanReservationFormSheet(QList<Order> orders,
                                                                   std::optional<AssemblyReservation> initialReservation,
                                                                   OnDone onDone, QWidget *parent)
    : QWidget(parent)
    , orders_(std::move(orders))
    , initial_(std::move(initialReservation))
    , onDone_(std::move(onDone))
    , customerName_(initial_ ? initial_->customerName.value_or(QString()) : QString())
    , note_(initial_ ? initial_->note.value_or(QString()) : QString())
    , tankInfo_(initial_ ? initial_->tankInfoText.value_or(QString()) : QString())
    , entryType_(initial_ ? entryTypeOf(initial_->type) : AssemblyPlanFormEntryType::assemblyDateAssignment)
{
    setObjectName(QStringLiteral("assemblyPlanReservationForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds the one column that rebuild swaps out, so it must be set before the first call.
    variable_ = outer;
    rebuild();
}

// The list drives both the options shown and the types setEntryType accepts, so the two cannot
// drift apart.
QList<AssemblyPlanFormEntryType> AssemblyPlanReservationFormSheet::entryTypes() const
{
    return isCreate() ? AssemblyPlanFormEntryTypes::values() : AssemblyPlanFormEntryTypes::editValues();
}

QString AssemblyPlanReservationFormSheet::entryTypeLabelKey(AssemblyPlanFormEntryType type)
{
    switch (type) {
    case AssemblyPlanFormEntryType::assemblyDateAssignment: return QStringLiteral("assembly_plan_form_type_assembly_date_assignment");
    case AssemblyPlanFormEntryType::placeholder: return QStringLiteral("assembly_plan_type_placeholder");
    case AssemblyPlanFormEntryType::dayBlock: return QStringLiteral("assembly_plan_type_day_block");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

// Trims the text and turns a blank one into none: "  gate 2 " becomes "gate 2", while three spaces
// give no value rather than an empty string.
std::optional<QString> AssemblyPlanReservationFormSheet::nullableText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Runs from an option's click. Choosing the current type again does nothing, which spares the
// fields a rebuild and the loss of focus that comes with it; a type that is not on offer is
// ignored.
void AssemblyPlanReservationFormSheet::setEntryType(AssemblyPlanFormEntryType type)
{
    if (type == entryType_ || !entryTypes().contains(type))
        return;
    entryType_ = type;
    rebuild();
}

// Builds the type options, the fields and the actions for the current entry type and puts them in
// place of the previous column. State that should survive a change of type must live in a member,
// because every widget of the column is replaced.
void AssemblyPlanReservationFormSheet::rebuild()
{
    // A type option may still be handling its click: the old column goes once it has returned.
    if (current_) {
        // deleteLater keeps the old column alive until control is back in the event loop, so it is
        // taken out of the layout and hidden at once; otherwise both columns would be visible for
        // a while.
        variable_->removeWidget(current_);
        current_->hide();
        current_->deleteLater();
    }
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *typeLabel = makeVyrelLabel(LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_reservation_type_label")),
                                       theme.typography.step(4).withSize(13).withWeight(500));
    typeLabel->setObjectName(QStringLiteral("assemblyPlanReservationTypeLabel"));
    VyrelThemeScope::colorLabel(typeLabel, &VyrelColorScheme::mutedForeground);
    column->addWidget(typeLabel);
    auto *group = new VyrelItemGroup;
    group->setObjectName(QStringLiteral("assemblyPlanReservationTypes"));
    group->setAccessibleName(typeLabel->text());
    // These pointers belong to the old column and would dangle once it is deleted, so the list is
    // emptied before the new options go in. It ends up in the same order as entryTypes().
    typeOptions_.clear();
    for (AssemblyPlanFormEntryType type : entryTypes()) {
        auto *option = new AppEnumPickerOptionItem(LabelTranslation::translateTitleCase(entryTypeLabelKey(type)), QString(),
                                                   type == entryType_, [this, type] { setEntryType(type); });
        option->setObjectName(QStringLiteral("assemblyPlanReservationType_") + entryTypeName(type));
        group->addRow(option);
        typeOptions_.append(option);
    }
    column->addWidget(group);
    column->addSpacing(8);
    column->addWidget(buildFields());

    const QString title = LabelTranslation::translateTitleCase(
        isCreate() ? QStringLiteral("assembly_plan_add_reservation_action") : QStringLiteral("assembly_plan_edit_action"));
    current_ = new AssemblyVyrelSheetScaffold(title, body, buildActions());
    variable_->addWidget(current_);
}

// Returns the part of the column that depends on the entry type, without a parent; rebuild adds it
// to its layout. The placeholder and the day block share note_, so a note typed for one appears in
// the other. The customer and tank texts stay in their members while their fields are gone and
// come back with the placeholder type.
QWidget *AssemblyPlanReservationFormSheet::buildFields()
{
    switch (entryType_) {
    case AssemblyPlanFormEntryType::assemblyDateAssignment:
        // A pick goes straight to assignOrder, which finishes the sheet.
        return new AssemblyPlanUnscheduledOrdersList(orders_, [this](const Order &order) { assignOrder(order); });
    case AssemblyPlanFormEntryType::placeholder: {
        auto *fields = new QWidget;
        fields->setObjectName(QStringLiteral("assemblyPlanReservationFields"));
        auto *column = new QVBoxLayout(fields);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(textField(QStringLiteral("assembly_plan_reservation_company_label"),
                                    QStringLiteral("assemblyPlanReservationCustomer"), customerName_, AppTextCapitalization::words,
                                    [this](const QString &text) { customerName_ = text; }));
        column->addWidget(textField(QStringLiteral("assembly_plan_reservation_tank_info_label"),
                                    QStringLiteral("assemblyPlanReservationTankInfo"), tankInfo_, AppTextCapitalization::words,
                                    [this](const QString &text) { tankInfo_ = text; }));
        column->addWidget(textField(QStringLiteral("assembly_plan_reservation_note_label"),
                                    QStringLiteral("assemblyPlanReservationNote"), note_, AppTextCapitalization::sentences,
                                    [this](const QString &text) { note_ = text; }));
        return fields;
    }
    case AssemblyPlanFormEntryType::dayBlock:
        return new AssemblyPlanDayBlockNoteField(note_,
                                                 LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_reservation_note_label")),
                                                 [this](const QString &text) { note_ = text; });
    }
    return new QWidget;
}

QList<QWidget *> AssemblyPlanReservationFormSheet::buildActions()
{
    QList<QWidget *> actions;
    // Picking an order is the confirmation of an assignment: it has no save button.
    if (!isAssignmentCreate()) {
        auto *save = new AppPrimaryButton([this] { submit(); }, LabelTranslation::translateTitleCase(QStringLiteral("save")));
        save->setObjectName(QStringLiteral("assemblyPlanReservationSave"));
        actions << save;
    }
    // Closes without a value and without calling onDone_, so the caller gets no result and the
    // typed texts are dropped.
    auto *cancel = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                          LabelTranslation::translateTitleCase(QStringLiteral("cancel")), std::nullopt, false,
                                          true, 44);
    cancel->setObjectName(QStringLiteral("assemblyPlanReservationCancel"));
    actions << cancel;
    return actions;
}

// Finishes an assignment. The result carries only the flag and the order's id; the texts typed
// under another type are left out.
void AssemblyPlanReservationFormSheet::assignOrder(const Order &order)
{
    AssemblyPlanReservationFormResult result;
    result.isAssignment = true;
    result.selectedOrderId = order.id;
    // The result must be delivered before the route closes, because the waiting coroutine reads it
    // as soon as the close arrives.
    if (onDone_)
        onDone_(result);
    AppNavigator::popRouteOf(this, true);
}

void AssemblyPlanReservationFormSheet::submit()
{
    // An assignment needs an order's id, which only assignOrder has, so there is nothing to save
    // from here.
    if (entryType_ == AssemblyPlanFormEntryType::assemblyDateAssignment)
        return;
    // Every text goes back whatever the type; what is kept of them is the store's decision.
    AssemblyPlanReservationFormResult result;
    result.reservationType = entryType_ == AssemblyPlanFormEntryType::dayBlock ? AssemblyReservationType::dayBlock
                                                                               : AssemblyReservationType::placeholder;
    // Blank texts go back as none. After a customer was typed for a placeholder and the type was
    // changed to a day block, the customer name is still part of the result.
    result.customerName = nullableText(customerName_);
    result.note = nullableText(note_);
    result.tankInfoText = nullableText(tankInfo_);
    if (onDone_)
        onDone_(result);
    AppNavigator::popRouteOf(this, true);
}

QCoro::Task<std::optional<AssemblyPlanReservationFormResult>> showAssemblyPlanReservationForm(
    QWidget *context, QList<Order> orders, std::optional<AssemblyReservation> initialReservation)
{
    // The answer travels beside the route, whose own value is just a bool. Shared ownership keeps
    // the slot alive for both the callback inside the sheet and this coroutine, whichever ends
    // last.
    auto answer = std::make_shared<std::optional<AssemblyPlanReservationFormResult>>();
    QFuture<QVariant> closed =
        AppAdaptiveVyrelSheet::show(context, [orders, initialReservation, answer](QWidget *sheetContext) -> QWidget * {
            auto *form = new AssemblyPlanReservationFormSheet(
                orders, initialReservation,
                [answer](const AssemblyPlanReservationFormResult &result) { *answer = result; });
            return AssemblyVyrelSheetScaffold::inSheet(sheetContext, form, QStringLiteral("assemblyPlanReservationFormScroll"));
        });
    const QVariant result = co_await closed;
    // Only a close with true counts as done. Both places that close with true call the callback
    // first, so the answer is filled in by then; a cancel brings no bool and ends as none.
    if (result.metaType() != QMetaType::fromType<bool>() || !result.toBool())
        co_return std::nullopt;
    co_return *answer;
}

} // namespace features::assembly_plan
