/*
 * Leads from a button press through the template chooser to the form that creates a template. The
 * press starts a detached coroutine that waits for the template list, then for the chooser's
 * answer, and goes on to the form only if that answer asks for it. The form step is static and
 * needs only a context widget, so it can also be started without this button.
 */
#include "features/calculator/widgets/configurator_templates_button.h"

#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "core/utils/while_alive.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/widgets/configurator_template_editor_sheet.h"
#include "features/calculator/widgets/configurator_templates_chooser.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QPointer>

namespace features::calculator {

ConfiguratorTemplatesButton::ConfiguratorTemplatesButton(QWidget *parent)
    : AppSecondaryButton({}, LabelTranslation::translate(QStringLiteral("configurator_templates_button")), std::nullopt, false, true,
                         kHeight, parent)
{
    setObjectName(QStringLiteral("configuratorTemplatesButton"));
    setOnPressed([this] { DetachedTask::start(openTemplatesFlow()); });
    VyrelThemeScope::followLanguage(this, [this] { setText(LabelTranslation::translate(QStringLiteral("configurator_templates_button"))); });
}

QCoro::Task<void> ConfiguratorTemplatesButton::openTemplatesFlow()
{
    co_await whileAlive(this, ConfiguratorTemplateController::instance().startWatching());
    // The button may have been hidden during the wait, and a chooser should not then open over
    // whatever is showing instead.
    if (!isVisible())
        co_return;
    QFuture<QVariant> chosen = ConfiguratorTemplatesChooser::show(this);
    const QVariant answer = co_await whileAlive(this, std::move(chosen));
    // A chooser closed in another way answers with an empty QVariant, whose string is empty and so
    // differs from kCreateAnswer.
    if (answer.toString() != ConfiguratorTemplatesChooser::kCreateAnswer || !isVisible())
        co_return;
    co_await showCreateEditor(this);
}

QCoro::Task<void> ConfiguratorTemplatesButton::showCreateEditor(QWidget *context)
{
    const TankConfiguratorController &configurator = tankConfigController();
    // The size is copied now, so later changes in the configurator don't reach the open form.
    ConfiguratorTemplate draft;
    draft.aFull = configurator.aFull();
    draft.aHalf = configurator.aHalf();
    draft.bFull = configurator.bFull();
    draft.bHalf = configurator.bHalf();
    draft.hFull = configurator.hFull();
    draft.hHalf = configurator.hHalf();
    ConfiguratorTemplateEditorSheet::Config config;
    config.configuratorTemplate = draft;
    config.title = LabelTranslation::translate(QStringLiteral("configurator_template_create"));
    config.submitLabel = LabelTranslation::translate(QStringLiteral("add"));
    // Captures nothing, so the action doesn't depend on the button or the context still existing
    // when the form is submitted.
    config.submitAction = [](ConfiguratorTemplate value) { return ConfiguratorTemplateController::instance().create(std::move(value)); };
    // The context can be destroyed while the form is open; the QPointer then turns null and the
    // message is skipped.
    const QPointer<QWidget> screen(context);
    QFuture<QVariant> saved = ConfiguratorTemplateEditorSheet::show(context, config);
    const QVariant answer = co_await saved;
    // The sheet closes on success: the user is told the template is there.
    if (answer.toBool() && screen)
        AppSnackBar::show(screen, LabelTranslation::translate(QStringLiteral("configurator_template_saved")), AppSnackBarType::info);
}

} // namespace features::calculator
