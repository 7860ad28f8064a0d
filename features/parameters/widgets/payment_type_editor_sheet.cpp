/*
 * Builds a sheet for adding or editing a payment type around draft_, which holds what was typed.
 * Edits to the adjustment or its sign go into the draft first, and refresh() then copies the
 * draft's state back to the sign button and the actions. Confirm and delete start the coroutines
 * submit() and runDelete(), which check the state and then hand the callbacks from config_ to
 * submitWrite() and confirmDelete().
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/payment_type_editor_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/utils/signed_locale_decimal_input_formatter.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr int kLabelMaxLength = 50;
constexpr int kSignToggleSize = 36;
} // namespace

// draft_ is built from config_.editing and not from the parameter, which has already been moved
// from. This relies on config_ being declared before draft_ in the class, since members are
// initialised in declaration order.
PaymentTypeEditorSheet::PaymentTypeEditorSheet(Config config, QWidget *parent)
    : AppListItemEditorSheet(QStringLiteral("paymentTypeEditor"), parent)
    , config_(std::move(config))
    , draft_(config_.editing, AppSettings::instance().locale())
{
    column()->setSpacing(0);

    AppLabeledTextField::Options labelOptions;
    labelOptions.label = LabelTranslation::translate(QStringLiteral("payment_type_label"));
    labelOptions.hint = LabelTranslation::translate(QStringLiteral("enter_payment_type"));
    labelOptions.capitalization = AppTextCapitalization::words;
    labelOptions.maxLength = kLabelMaxLength;
    label_ = addNameField(labelOptions, QStringLiteral("paymentTypeLabelField"), draft_.label(),
                          [this](const QString &text) { draft_.setLabel(text); });

    // Created before the adjustment field, which takes it as its leading prefix. It starts without
    // text; the refresh() at the end of the constructor gives it its first plus or minus.
    sign_ = new VyrelButton(VyrelButton::Variant::ghost, QString(), [this] {
        draft_.toggleSign();
        refresh();
    });
    sign_->setObjectName(QStringLiteral("paymentTypeSignToggle"));
    VyrelButton::StyleDelta signStyle;
    signStyle.radius = 8;
    signStyle.horizontalInset = 8;
    signStyle.contentHeight = kSignToggleSize;
    sign_->setStyleDelta(signStyle);
    sign_->setMinimumSize(kSignToggleSize, kSignToggleSize);

    AppLabeledTextField::Options adjustmentOptions;
    adjustmentOptions.label = LabelTranslation::translate(QStringLiteral("payment_type_adjustment_percent_label"));
    adjustmentOptions.hint = LabelTranslation::translate(QStringLiteral("payment_type_adjustment_percent_hint"));
    adjustmentOptions.keyboardType = AppKeyboardType::numberDecimal;
    adjustmentOptions.autocorrect = false;
    adjustmentOptions.suggestions = false;
    adjustmentOptions.inputFormatters = {
        std::make_shared<SignedLocaleDecimalInputFormatter>(draft_.decimalSeparator(), 2, 2)};
    adjustmentOptions.leadingPrefix = sign_;
    adjustmentOptions.onChanged = [this](const QString &text) { onAdjustmentChanged(text); };
    adjustment_ = new AppLabeledTextField(adjustmentOptions);
    adjustment_->setObjectName(QStringLiteral("paymentTypeAdjustmentField"));
    adjustment_->setText(draft_.adjustmentText());

    auto *helper = new QLabel(LabelTranslation::translate(QStringLiteral("payment_type_adjustment_percent_helper")));
    helper->setWordWrap(true);
    VyrelThemeScope::colorLabel(helper, &VyrelColorScheme::mutedForeground);

    column()->addSpacing(16);
    column()->addWidget(adjustment_);
    column()->addSpacing(16);
    column()->addWidget(helper);

    Actions actions;
    actions.objectNamePrefix = QStringLiteral("paymentType");
    actions.confirmKey = config_.confirmKey;
    actions.onConfirm = [this] { DetachedTask::start(submit()); };
    if (config_.onDelete)
        actions.onDelete = [this] { DetachedTask::start(runDelete()); };
    actions.deleteKey = QStringLiteral("delete_payment_type");
    addActions(actions);
    refresh();
}

QFuture<QVariant> PaymentTypeEditorSheet::show(QWidget *context, Config config)
{
    // The factory captures its own copy of config, so it can still run after show() has returned.
    return AppListItemEditorSheet::show(context, config.titleKey, [config] { return new PaymentTypeEditorSheet(config); });
}

void PaymentTypeEditorSheet::onAdjustmentChanged(const QString &text)
{
    QLineEdit *editor = adjustment_->editor();
    const int caret = draft_.setAdjustmentText(text, editor->cursorPosition());
    // The field is rewritten only when the draft kept a different text. The caret is set after the
    // text because a QLineEdit moves its cursor to the end when its text is replaced.
    if (draft_.adjustmentText() != text) {
        adjustment_->setText(draft_.adjustmentText());
        editor->setCursorPosition(caret);
    }
    refresh();
}

QCoro::Task<void> PaymentTypeEditorSheet::submit()
{
    // A second confirm while a write is running is dropped here.
    if (!draft_.canConfirm() || submitting_ || !config_.onSubmit)
        co_return;
    // The draft is read when submitWrite() calls the lambda, so the sheet must still exist then.
    co_await submitWrite([this] { return config_.onSubmit(draft_.draftConfig()); });
}

QCoro::Task<void> PaymentTypeEditorSheet::runDelete()
{
    if (!config_.onDelete || submitting_)
        co_return;
    co_await confirmDelete(config_.onDelete, QStringLiteral("delete_payment_type"), QStringLiteral("payment_type_delete_title"),
                           QStringLiteral("payment_type_delete_confirm"));
}

void PaymentTypeEditorSheet::refresh()
{
    sign_->setText(draft_.isNegative() ? QStringLiteral("\u2212") : QStringLiteral("+"));
    // When this runs during a write the button gets an empty handler, so the sign can't change
    // under it. Both branches are spelled out as std::function because the conditional operator
    // needs one common type.
    sign_->setOnPressed(submitting_ ? std::function<void()>() : std::function<void()>([this] {
        draft_.toggleSign();
        refresh();
    }));
    refreshActions(draft_.canConfirm());
}

} // namespace features::parameters
