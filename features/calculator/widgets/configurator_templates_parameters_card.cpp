/*
 * Lists the templates in a titled card and deletes one after a tap and a confirmation. The title
 * and the card are built once, while the rows are thrown away and made anew from the controller
 * whenever its state or the language changes. Because of this, a row can disappear while its
 * confirmation is still open, so the tap handler and the delete step hold rows only through weak
 * pointers.
 */
#include "features/calculator/widgets/configurator_templates_parameters_card.h"

#include "common/dashboard/dashboard_grouped_list_row.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"
#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/utils/configurator_template_format.h"
#include "features/calculator/widgets/configurator_text.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;

VyrelTextStyle rowStyle()
{
    VyrelTextStyle s;
    // 13 * 4 is 52, and 52 / 3.0 is about 17.33; the floating-point divisor keeps the fraction.
    s.pixelSize = 13 * 4 / 3.0;
    return s;
}

ConfiguratorLineText *message(const QString &key, const QString &name)
{
    auto *label = new ConfiguratorLineText(rowStyle(), [] { return AppUiColorConstants::textHint(VyrelThemeScope::isDark()); },
                                           Qt::AlignLeft | Qt::AlignVCenter, ConfiguratorLineText::Overflow::elide);
    label->setObjectName(name);
    label->setText(LabelTranslation::translate(key));
    return label;
}

} // namespace

ConfiguratorTemplatesParametersCard::ConfiguratorTemplatesParametersCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("configuratorTemplatesParametersCard"));
    auto *content = new QWidget;
    // column_ belongs to the inner widget and not to the card itself, so rebuild can clear it
    // completely without touching the section title or the frame.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    DashboardSectionHeader::Options caption;
    caption.titleKey = QStringLiteral("configurator_templates_title");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DashboardSectionHeader(caption));
    layout->addWidget(new DashboardListCard(content));

    connect(&ConfiguratorTemplateController::instance(), &ConfiguratorTemplateController::stateChanged, this,
            &ConfiguratorTemplatesParametersCard::rebuild);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::languageChanged, this, &ConfiguratorTemplatesParametersCard::rebuild);
    rebuild();
}

// Replaces the whole content with one of three states: a progress ring, a single message, or one
// row per template. The first two return early, so the row code below can rely on a list that
// loaded and isn't empty.
void ConfiguratorTemplatesParametersCard::rebuild()
{
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion is deferred, which keeps a widget alive if one of its own handlers is still
            // running; hiding it takes it off the screen right away.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const ConfiguratorTemplateController &controller = ConfiguratorTemplateController::instance();
    const QMargins padding(16, 14, 16, 14);
    if (controller.isLoading()) {
        auto *progress = new AppCircularProgress(16, VyrelThemeScope::current().colors.primary);
        progress->setObjectName(QStringLiteral("templatesCardProgress"));
        VyrelThemeScope::followTheme(progress, [progress] { progress->setColor(VyrelThemeScope::current().colors.primary); });
        column_->addSpacing(padding.top());
        column_->addWidget(progress, 0, Qt::AlignHCenter);
        column_->addSpacing(padding.bottom());
        return;
    }
    const QList<ConfiguratorTemplateEntry> entries = controller.sortedEntries();
    // An error wins over the entries: even if the controller still holds some, only the error text
    // is shown.
    if (controller.error() || entries.isEmpty()) {
        auto *text = controller.error() ? message(QStringLiteral("configurator_templates_load_error"), QStringLiteral("templatesCardError"))
                                        : message(QStringLiteral("configurator_templates_empty"), QStringLiteral("templatesCardEmpty"));
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(padding);
        boxLayout->addWidget(text);
        column_->addWidget(box);
        return;
    }
    const QString language = LabelTranslation::currentLanguage();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ConfiguratorTemplate value = entries[i].configuratorTemplate;
        auto *text = new ConfiguratorLineText(rowStyle(), [] { return VyrelThemeScope::current().colors.foreground; },
                                              Qt::AlignLeft | Qt::AlignVCenter, ConfiguratorLineText::Overflow::elide);
        text->setObjectName(QStringLiteral("templatesCardRowText"));
        text->setText(configurator_template_format::parametersRowText(entries[i], language));
        DashboardGroupedListRow::Options options;
        options.title = text;
        // Draws a divider between rows but not after the last. With three entries, indexes 0 and 1
        // get one and 2 doesn't; a single entry has none.
        options.showDivider = i + 1 < entries.size();
        // The handler must be in the options before the row exists, yet it needs the row. Both
        // therefore share this holder, which is empty until the row has been built. The QPointer
        // inside doesn't own the row and turns null when the row is deleted.
        auto guard = std::make_shared<QPointer<DashboardGroupedListRow>>();
        options.onTap = [guard, value] {
            if (*guard)
                DetachedTask::start(deleteTemplate(*guard, value));
        };
        auto *row = new DashboardGroupedListRow(options);
        row->setObjectName(QStringLiteral("templatesCardRow"));
        *guard = row;
        column_->addWidget(row);
    }
}

// Reads the texts back from the layout, top to bottom. Spacings have no widget and the message
// labels carry other object names, so the result is empty while loading, after an error or without
// templates. Old rows awaiting deletion have already left the layout and aren't counted.
QStringList ConfiguratorTemplatesParametersCard::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget *row = column_->itemAt(i)->widget();
        if (const auto *text = row ? row->findChild<ConfiguratorLineText *>(QStringLiteral("templatesCardRowText")) : nullptr)
            texts << text->text();
    }
    return texts;
}

// Asks for confirmation, then deletes. The template is taken by value because the coroutine's
// frame must keep it across the waits, when the row and its handler may be gone.
QCoro::Task<void> ConfiguratorTemplatesParametersCard::deleteTemplate(QWidget *row, ConfiguratorTemplate value)
{
    // The raw pointer can't be relied on after the wait, since a rebuild may have deleted the row.
    QPointer<QWidget> shown(row);
    QFuture<bool> asked = showAppActionConfirmSheet(row, AppIconData::duziva(kDeleteGlyph), QStringLiteral("configurator_template_delete"),
                                                    QStringLiteral("configurator_template_delete_title"),
                                                    QStringLiteral("configurator_template_delete_confirm"));
    const bool confirmed = co_await asked;
    // If the row has gone by the time the answer comes, nothing is deleted, even when the user
    // confirmed.
    if (!confirmed || !shown)
        co_return;
    co_await ConfiguratorTemplateController::instance().deleteTemplate(std::move(value));
    // Reached only once the deletion has finished; an exception from it would leave the coroutine
    // before this line.
    co_await AppHaptics::success();
}

} // namespace features::calculator
