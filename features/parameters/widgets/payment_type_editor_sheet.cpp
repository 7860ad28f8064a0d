#include "features/features_namespace.h"
#include "features/parameters/widgets/payment_type_editor_sheet.h"
#include "features/parameters/widgets/parameters_list_item_sheet_flow.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/utils/signed_locale_decimal_input_formatter.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {
constexpr char32_t kDeleteGlyph = 0xE872;
constexpr int kLabelMaxLength = 50;
constexpr int kSignToggleSize = 36;
} // namespace

PaymentTypeEditorSheet::PaymentTypeEditorSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , draft_(config_.editing, AppSettings::instance().locale())
{
    setObjectName(QStringLiteral("paymentTypeEditor"));

    AppLabeledTextField::Options labelOptions;
    labelOptions.label = LabelTranslation::translate(QStringLiteral("payment_type_label"));
    labelOptions.hint = LabelTranslation::translate(QStringLiteral("enter_payment_type"));
    labelOptions.capitalization = AppTextCapitalization::words;
    labelOptions.maxLength = kLabelMaxLength;
    labelOptions.onChanged = [this](const QString &text) {
        draft_.setLabel(text);
        refresh();
    };
    label_ = new AppLabeledTextField(labelOptions);
    label_->setObjectName(QStringLiteral("paymentTypeLabelField"));
    label_->setText(draft_.label());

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

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(label_);
    column->addSpacing(16);
    column->addWidget(adjustment_);
    column->addSpacing(16);
    column->addWidget(helper);

    confirm_ = new AppLoadingPrimaryButton(false, [this] { DetachedTask::start(submit()); },
                                           LabelTranslation::translate(config_.confirmKey));
    confirm_->setExpanded(true);
    confirm_->setObjectName(QStringLiteral("paymentTypeConfirm"));
    cancel_ = new AppSecondaryButtonExpanded([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                             LabelTranslation::translate(QStringLiteral("cancel")), 44);
    cancel_->setObjectName(QStringLiteral("paymentTypeCancel"));
    if (config_.onDelete) {
        delete_ = new AppDestructiveSecondaryButton([this] { DetachedTask::start(runDelete()); },
                                                    LabelTranslation::translate(QStringLiteral("delete_payment_type")),
                                                    AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(QStringLiteral("paymentTypeDelete"));
    }
    refresh();
}

QFuture<QVariant> PaymentTypeEditorSheet::show(QWidget *context, Config config)
{
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *editor = new PaymentTypeEditorSheet(config);
        return new AppFormSheetFrame(LabelTranslation::translate(config.titleKey), editor,
                                     {editor->confirmButton(), editor->cancelButton()}, editor->deleteButton());
    });
}

void PaymentTypeEditorSheet::onAdjustmentChanged(const QString &text)
{
    QLineEdit *editor = adjustment_->editor();
    const int caret = draft_.setAdjustmentText(text, editor->cursorPosition());
    if (draft_.adjustmentText() != text) {
        adjustment_->setText(draft_.adjustmentText());
        editor->setCursorPosition(caret);
    }
    refresh();
}

QCoro::Task<void> PaymentTypeEditorSheet::submit()
{
    if (!draft_.canConfirm() || submitting_ || !config_.onSubmit)
        co_return;
    submitting_ = true;
    refresh();
    co_await ParametersListItemSheetFlow::submit(
        this, [this] { return config_.onSubmit(draft_.draftConfig()); },
        [this] {
            submitting_ = false;
            refresh();
        });
}

QCoro::Task<void> PaymentTypeEditorSheet::runDelete()
{
    if (!config_.onDelete || submitting_)
        co_return;
    co_await ParametersListItemSheetFlow::confirmDelete(this, config_.onDelete, QStringLiteral("delete_payment_type"),
                                                        QStringLiteral("payment_type_delete_title"), QStringLiteral("payment_type_delete_confirm"));
}

void PaymentTypeEditorSheet::refresh()
{
    sign_->setText(draft_.isNegative() ? QStringLiteral("\u2212") : QStringLiteral("+"));
    sign_->setOnPressed(submitting_ ? std::function<void()>() : std::function<void()>([this] {
        draft_.toggleSign();
        refresh();
    }));
    confirm_->setLoadingState(submitting_);
    confirm_->setEnabled(draft_.canConfirm() && !submitting_);
    cancel_->setEnabled(!submitting_);
    if (delete_)
        delete_->setEnabled(!submitting_);
}

} // namespace features::parameters
