/*
 * Builds the form for one volume pricing tier around a draft that holds the typed texts and judges
 * them. Typing stores the text in the draft, and refresh() then sets the buttons from the draft
 * and busy_. show() puts the editor in a frame and returns a future for the result: submit() hands
 * the tier to onSubmit and closes the route with true, while cancel and delete close it with an
 * invalid QVariant. Both submit() and deleteTier() wait partway through, so they check that the
 * sheet's route is still active before they go on.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/volume_pricing_tier_editor_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "ui/application/app_error_handler.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QLabel>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;

QLabel *makeHint(const QString &key)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("volumeTierHint"));
    label->setWordWrap(true);
    VyrelThemeScope::translateLabel(label, key);
    VyrelThemeScope::followTheme(label, [label] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(11).withWeight(400).font());
    });
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

// A widget without a route counts as not shown. The coroutines ask this after a wait, because the
// sheet may have been closed or covered in the meantime.
bool isShown(const QWidget *widget)
{
    const AppRoute *route = AppRoute::of(widget);
    return route && route->isActive();
}

} // namespace

VolumePricingTierEditorSheet::VolumePricingTierEditorSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
{
    // Bound to the member, not to the parameter, which has been moved from by now.
    VolumePricingTierEditorDraft &draft = config_.draft;
    setObjectName((draft.isEditing() ? QStringLiteral("edit_tier_") : QStringLiteral("add_tier_")) + draft.tierId());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The percent sign stands apart from the number only in German.
    const QString percentSuffix =
        AppSettings::instance().locale() == QLatin1String("de") ? QStringLiteral(" %") : QStringLiteral("%");
    if (draft.isBaseTier()) {
        hint_ = makeHint(QStringLiteral("volume_pricing_tier_base_hint"));
        column->addWidget(hint_);
    } else {
        // The callbacks capture `this` and reach the draft through config_, so they don't depend
        // on the local reference, which ends with the constructor.
        minVolume_ = numberField(
            QStringLiteral("volume_pricing_tier_min_volume_label"), QStringLiteral("volume_"), draft.minVolumeText(),
            QStringLiteral(" m³"), [this] { return config_.draft.minVolumeErrorKey(); },
            [this](const QString &text) { config_.draft.setMinVolumeText(text); });
        column->addWidget(minVolume_);
        hint_ = makeHint(QStringLiteral("volume_pricing_tier_add_hint"));
        column->addWidget(hint_);
    }
    margin_ = numberField(
        QStringLiteral("volume_pricing_tier_margin_label"), QStringLiteral("margin_"), draft.marginText(), percentSuffix,
        [this] { return config_.draft.marginErrorKey(); }, [this](const QString &text) { config_.draft.setMarginText(text); });
    column->addWidget(margin_);
    discount_ = numberField(
        QStringLiteral("volume_pricing_tier_max_discount_label"), QStringLiteral("discount_"), draft.maxDiscountText(),
        percentSuffix, [this] { return config_.draft.maxDiscountErrorKey(); },
        [this](const QString &text) { config_.draft.setMaxDiscountText(text); });
    column->addWidget(discount_);

    // The buttons are not added to the column here; show() passes them to the frame, which takes
    // them through the getters.
    confirm_ = new AppLoadingPrimaryButton(false, [this] { submit(); }, LabelTranslation::translate(config_.confirmKey));
    confirm_->setObjectName(QStringLiteral("volumeTierConfirm"));
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     LabelTranslation::translate(QStringLiteral("cancel")));
    cancel_->setObjectName(QStringLiteral("volumeTierCancel"));
    // Needs both a callback and a draft that allows deletion. Otherwise delete_ stays null, which
    // refresh() checks for and show() passes on.
    if (config_.onDelete && draft.canDelete()) {
        delete_ = new AppDestructiveSecondaryButton([this] { DetachedTask::start(deleteTier()); },
                                                    LabelTranslation::translate(QStringLiteral("delete_volume_pricing_tier")),
                                                    AppIconData::duziva(kDeleteGlyph));
        delete_->setObjectName(QStringLiteral("volumeTierDelete"));
    }
    // Has to come after confirm_ and cancel_ are created, since refresh() uses both without a null
    // check.
    refresh();
}

// Ties one text field to the draft: `store` writes the typed text into it and `check` asks it for
// an error key. A tier with the id "a" gets a margin field named "margin_a".
AppLabeledTextField *VolumePricingTierEditorSheet::numberField(const QString &labelKey, const QString &objectPrefix,
                                                               const QString &text, const QString &suffix,
                                                               std::function<std::optional<QString>()> check,
                                                               std::function<void(const QString &)> store)
{
    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translate(labelKey);
    options.keyboardType = AppKeyboardType::numberDecimal;
    options.textAlignment = Qt::AlignRight;
    options.suffixText = suffix;
    options.errorsAreTranslationKeys = true;
    // The validator ignores the text it is given and asks the draft, so the message under the
    // field and the state of the confirm button come from the same data. This relies on onChanged
    // having stored the text first.
    options.validator = [check](const QString &) { return check(); };
    options.onChanged = [this, store](const QString &typed) {
        store(typed);
        refresh();
    };
    auto *field = new AppLabeledTextField(options);
    field->setObjectName(objectPrefix + config_.draft.tierId());
    // Filled before the connection below exists, so the initial text does not trigger validate()
    // through that signal.
    field->setText(text);
    // The form checks itself on every change, so each field shows its message as it is typed.
    connect(field, &AppLabeledTextField::textChanged, field, [field] { field->validate(); });
    VyrelThemeScope::followLanguage(field, [field, labelKey] { field->setLabel(LabelTranslation::translate(labelKey)); });
    return field;
}

QFuture<QVariant> VolumePricingTierEditorSheet::show(QWidget *context, Config config)
{
    // The config is captured by value, so the builder does not depend on the argument of show().
    // The editor is created first because its constructor makes the buttons that the frame
    // receives.
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *editor = new VolumePricingTierEditorSheet(config);
        return new AppFormSheetFrame(LabelTranslation::translate(config.titleKey), editor,
                                     {editor->confirmButton(), editor->cancelButton()}, editor->deleteButton());
    });
}

void VolumePricingTierEditorSheet::submit()
{
    // Checked here as well as in refresh(), because submit() is public and can be called without
    // the button.
    if (busy_ || !config_.draft.canConfirm())
        return;
    const std::optional<VolumePricingTier> tier = config_.draft.result();
    if (!tier)
        return;
    // Set before the wait below: a second submit() or a deleteTier() started in the meantime
    // returns at once.
    busy_ = true;
    refresh();
    // The sheet and the tier are passed as parameters because a coroutine copies its parameters
    // into its own frame. Captures would live in the temporary lambda, which is gone by the time
    // the coroutine resumes.
    DetachedTask::start([](VolumePricingTierEditorSheet *sheet, VolumePricingTier result) -> QCoro::Task<void> {
        co_await whileAlive(sheet, yieldToUi());
        // Released before the check below, so a sheet whose route is not active at this point is
        // not left locked in its loading state.
        sheet->busy_ = false;
        sheet->refresh();
        if (!isShown(sheet))
            co_return;
        if (sheet->config_.onSubmit)
            sheet->config_.onSubmit(result);
        AppNavigator::popRouteOf(sheet, QVariant(true));
    }(this, *tier));
}

QCoro::Task<void> VolumePricingTierEditorSheet::deleteTier()
{
    if (!config_.onDelete || busy_)
        co_return;
    QFuture<bool> asked = showAppActionConfirmSheet(this, AppIconData::duziva(kDeleteGlyph),
                                                    QStringLiteral("delete_volume_pricing_tier"),
                                                    QStringLiteral("volume_pricing_tier_delete_title"),
                                                    QStringLiteral("volume_pricing_tier_delete_confirm"));
    const bool confirmed = co_await whileAlive(this, std::move(asked));
    if (!confirmed || !isShown(this))
        co_return;
    // Copied into the coroutine frame because closing the route may destroy the sheet and its
    // config_. Nothing after the pop touches a member.
    std::function<QCoro::Task<void>()> onDelete = config_.onDelete;
    AppNavigator::popRouteOf(this, QVariant());
    QCoro::Task<void> deleting = onDelete();
    // A failure arrives here as a value instead of an exception leaving the coroutine. The sheet
    // has already been closed, so the error goes to the app's error handler, and the success
    // haptic is skipped.
    const Caught<void> deleted = co_await caught(std::move(deleting));
    if (deleted.error) {
        AppErrorHandler::presentAfterFrame(deleted.error);
        co_return;
    }
    co_await AppHaptics::success();
}

// Derives the button states from busy_ and the draft. It must run after a change to either; while
// busy, all the buttons are disabled, cancel included.
void VolumePricingTierEditorSheet::refresh()
{
    confirm_->setLoadingState(busy_);
    confirm_->setEnabled(config_.draft.canConfirm() && !busy_);
    cancel_->setEnabled(!busy_);
    if (delete_)
        delete_->setEnabled(!busy_);
}

} // namespace features::parameters
