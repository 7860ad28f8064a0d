/*
 * Edits a configurator template's description in a form sheet and saves it through an action
 * supplied by the caller. Each edit goes through refresh(), which asks draft() for a valid
 * template and hasChanges() whether saving makes sense, then sets the summary and buttons.
 * submit() runs the action and closes the sheet on success, or shows a dialog when the save is
 * refused. The saving flag locks both buttons meanwhile, and the sheet may close before the action
 * ends.
 */
#include "features/calculator/widgets/configurator_template_editor_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_dialog.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/vyrel_dialog_route.h"
#include "core/localization/label_translation.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/ui_yield.h"
#include "core/utils/while_alive.h"
#include "features/calculator/calculator_errors.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/widgets/configurator_template_geometry_summary.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

// Gives no value for empty text, for anything that is not a whole number and for numbers beyond
// the range of int, so callers need not tell a failed parse from a real 0.
std::optional<int> parseWhole(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Shows the refusal under its translated key with a single close button. The returned future lets
// the caller wait for the dialog.
QFuture<QVariant> showFailure(QWidget *context, const ConfiguratorTemplateException &failure)
{
    return AppDialog::show(context, LabelTranslation::translate(QStringLiteral("error_dialog_title")),
                           LabelTranslation::translate(QString::fromLatin1(failure.translationKey())), [](VyrelDialogRoute *) {
                               auto *close = new AppPrimaryButton({}, LabelTranslation::translate(QStringLiteral("error_dialog_close")));
                               close->setObjectName(QStringLiteral("templateFailureClose"));
                               close->setOnPressed([close] { AppNavigator::popRouteOf(close, QVariant()); });
                               return QList<QWidget *>{close};
                           });
}

} // namespace

// The later initialisers read config_ and not the moved-from parameter, so config_ has to be
// declared before those members in the class.
ConfiguratorTemplateEditorSheet::ConfiguratorTemplateEditorSheet(Config config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , descriptionText_(config_.configuratorTemplate.description)
    , aFullText_(QString::number(config_.configuratorTemplate.aFull))
    , bFullText_(QString::number(config_.configuratorTemplate.bFull))
    , hFullText_(QString::number(config_.configuratorTemplate.hFull))
    , aHalf_(config_.configuratorTemplate.aHalf)
    , bHalf_(config_.configuratorTemplate.bHalf)
    , hHalf_(config_.configuratorTemplate.hHalf)
{
    setObjectName(QStringLiteral("configuratorTemplateEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    summary_ = new ConfiguratorTemplateGeometrySummary(config_.configuratorTemplate, QStringLiteral("—"));
    column->addWidget(summary_);

    AppLabeledTextField::Options options;
    options.label = LabelTranslation::translateUpper(QStringLiteral("configurator_template_description"));
    options.keyboardType = AppKeyboardType::text;
    options.capitalization = AppTextCapitalization::words;
    options.inputAction = AppTextInputAction::done;
    options.maxLength = ConfiguratorTemplate::kMaxDescriptionLength;
    // Keeps the raw text, so typing a trailing space is not undone; draft() trims its own copy.
    options.onChanged = [this](const QString &text) {
        descriptionText_ = text;
        refresh();
    };
    description_ = new AppLabeledTextField(options);
    description_->setObjectName(QStringLiteral("templateDescriptionField"));
    description_->setText(descriptionText_);
    VyrelThemeScope::followLanguage(description_, [this] {
        description_->setLabel(LabelTranslation::translateUpper(QStringLiteral("configurator_template_description")));
    });
    column->addWidget(description_);

    // Both buttons are made without a parent here, and show() passes them to the sheet frame.
    // Cancel closes with an empty QVariant, a successful save with true, which is how the caller
    // of show() tells them apart.
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     LabelTranslation::translate(QStringLiteral("cancel")));
    cancel_->setObjectName(QStringLiteral("templateEditorCancel"));
    submit_ = new AppLoadingPrimaryButton(false, [this] { DetachedTask::start(submit()); }, config_.submitLabel);
    submit_->setObjectName(QStringLiteral("templateEditorSubmit"));
    // Comes last because it touches the summary and both buttons.
    refresh();
}

// The builder captures its own copy of the configuration, so the caller's may go away before the
// sheet is built.
QFuture<QVariant> ConfiguratorTemplateEditorSheet::show(QWidget *context, Config config)
{
    return AppFormSheet::show(context, [config](QWidget *) -> QWidget * {
        auto *editor = new ConfiguratorTemplateEditorSheet(config);
        return new AppFormSheetFrame(config.title, editor, {editor->cancelButton(), editor->submitButton()});
    });
}

// Returns the template as it would be saved, or nothing when a count does not parse, the
// description is too long or the size is outside the limits. The other methods rely on this one
// check, so an invalid form can neither count as changed nor be submitted.
std::optional<ConfiguratorTemplate> ConfiguratorTemplateEditorSheet::draft() const
{
    const std::optional<int> a = parseWhole(aFullText_);
    const std::optional<int> b = parseWhole(bFullText_);
    const std::optional<int> h = parseWhole(hFullText_);
    if (!a || !b || !h)
        return std::nullopt;
    // Trimmed before the length check, so spaces at the ends do not count towards the limit.
    const QString description = descriptionText_.trimmed();
    if (description.size() > ConfiguratorTemplate::kMaxDescriptionLength)
        return std::nullopt;
    if (!ConfiguratorTemplate::isWithinLimits(*a, aHalf_, *b, bHalf_, *h, hHalf_))
        return std::nullopt;
    return config_.configuratorTemplate.copyWith(description, *a, aHalf_, *b, bHalf_, *h, hHalf_);
}

// An invalid draft counts as no change, which keeps the submit button off.
bool ConfiguratorTemplateEditorSheet::hasChanges() const
{
    const std::optional<ConfiguratorTemplate> current = draft();
    if (!current)
        return false;
    const ConfiguratorTemplate &given = config_.configuratorTemplate;
    // A template without an id can be submitted as given, even if nothing was edited.
    if (given.id.isEmpty())
        return true;
    // Compares the trimmed description, so adding only a space at the end of a trimmed one is no
    // change.
    return current->description != given.description || current->geometryIdValue() != given.geometryIdValue();
}

// Derives the whole visible state from the texts, the half flags and saving_, so it can be called
// after any of them changes.
void ConfiguratorTemplateEditorSheet::refresh()
{
    const std::optional<ConfiguratorTemplate> current = draft();
    const QString volume = current ? LocaleNumberHelper::format(LabelTranslation::currentLanguage(),
                                                                 ConfiguratorTemplateController::volumeFor(*current), 2)
                                   : QStringLiteral("—");
    // While the draft is invalid the summary falls back to the template given at the start, with a
    // dash for its volume.
    summary_->setTemplate(current.value_or(config_.configuratorTemplate), volume);
    submit_->setEnabled(hasChanges() && !saving_);
    submit_->setLoadingState(saving_);
    cancel_->setEnabled(!saving_);
}

void ConfiguratorTemplateEditorSheet::setSaving(bool saving)
{
    saving_ = saving;
    refresh();
}

// Repeats the button's own conditions, so a call that arrives while saving or without a valid
// change does nothing. The draft is taken before the first wait, and what is saved is the form as
// it stood at the press.
QCoro::Task<void> ConfiguratorTemplateEditorSheet::submit()
{
    const std::optional<ConfiguratorTemplate> current = draft();
    if (!current || !hasChanges() || saving_)
        co_return;
    QPointer<ConfiguratorTemplateEditorSheet> self(this);
    setSaving(true);
    // However the save ends, the buttons come back (a closed sheet has none to restore).
    const auto restore = qScopeGuard([self] {
        if (self)
            self->setSaving(false);
    });
    // The saving state is set before this yield, so the buttons can show it before the action
    // starts.
    co_await whileAlive(this, yieldToUi());

    // Awaited whether or not the sheet stays open: a failure other than the save's own refusal
    // goes on to the error handling even after the sheet was closed.
    const SubmitAction action = config_.submitAction;
    const Caught<void> outcome = co_await caught(action(*current));
    if (!outcome.error) {
        // Closes the sheet only if it is still there; a save that finishes after closing has
        // nothing left to pop.
        if (self)
            AppNavigator::popRouteOf(self, QVariant(true));
        co_return;
    }
    // The stored exception is rethrown only to learn its type. The refusal is copied out of the
    // handler because a coroutine cannot co_await inside a catch block.
    std::optional<ConfiguratorTemplateException> refusal;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ConfiguratorTemplateException &failure) {
        refusal.emplace(failure);
    } catch (...) {
    }
    // Anything else goes to the application's error handling; the input stays for another try.
    if (!refusal)
        std::rethrow_exception(outcome.error);
    // A refusal is shown only on an open sheet. The wait keeps the restore guard pending, so the
    // buttons stay locked until the dialog has closed.
    if (self) {
        QFuture<QVariant> closed = showFailure(self, *refusal);
        co_await closed;
    }
}

} // namespace features::calculator
