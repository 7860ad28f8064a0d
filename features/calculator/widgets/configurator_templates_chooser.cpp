/*
 * Shows the stored templates in a sheet and closes it with an answer that tells the caller what to
 * do next. The list is never patched: on each state or language change it is emptied and built
 * again from the controller, so the controller stays the only holder of the data. Picking a row
 * applies the template at once and closes with an empty answer, as the close button does. Only the
 * create button answers with kCreateAnswer, and opening the form is left to the caller.
 */
#include "features/calculator/widgets/configurator_templates_chooser.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "common/widgets/sheets/app_sheet_outlined_tap_row.h"
#include "core/localization/label_translation.h"
#include "features/calculator/controllers/configurator_template_controller.h"
#include "features/calculator/utils/configurator_template_format.h"
#include "features/calculator/widgets/configurator_text.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_icon_data.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr char32_t kAddGlyph = 0xE145;
constexpr qreal kMaxSheetRatio = 0.75;

// Handed to the labels as a function instead of a finished colour, so it can be asked again under
// another theme.
QColor hintColor()
{
    return AppUiColorConstants::textHint(VyrelThemeScope::isDark());
}

QColor foregroundColor()
{
    return VyrelThemeScope::current().colors.foreground;
}

// Three cells in the proportions 3 : 4 : 3, 18 px between the first two and 10 px before the
// last.
QHBoxLayout *columns(QWidget *owner, QWidget *first, QWidget *second, QWidget *third)
{
    // The header and the rows share this helper, so their columns line up. With an owner 328 px
    // wide and no margins, the gaps take 28 and the stretch factors divide the other 300 into 90,
    // 120 and 90, as long as no cell needs more. The layout is returned so that a caller can
    // change its margins.
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(first, 3);
    row->addSpacing(18);
    row->addWidget(second, 4);
    row->addSpacing(10);
    row->addWidget(third, 3);
    return row;
}

ConfiguratorLineText *lineText(const VyrelTextStyle &style, std::function<QColor()> color, Qt::Alignment alignment,
                               const QString &text)
{
    // Vertical centring is added here, so callers pass only the horizontal part.
    auto *label = new ConfiguratorLineText(style, std::move(color), alignment | Qt::AlignVCenter, ConfiguratorLineText::Overflow::elide);
    label->setText(text);
    return label;
}

class ChooserHeader : public QWidget {
public:
    ChooserHeader()
    {
        setObjectName(QStringLiteral("templateChooserHeader"));
        VyrelTextStyle caption;
        // 10 * 4 gives 40, and dividing by 3.0 gives about 13.33; an integer 3 would cut it to 13.
        caption.pixelSize = 10 * 4 / 3.0;
        caption.weight = 600;
        // Level with the texts inside the outlined rows below.
        columns(this,
                lineText(caption, hintColor, Qt::AlignLeft, LabelTranslation::translate(QStringLiteral("configurator_template_volume"))),
                lineText(caption, hintColor, Qt::AlignLeft,
                         LabelTranslation::translate(QStringLiteral("configurator_template_description_short"))),
                lineText(caption, hintColor, Qt::AlignRight,
                         LabelTranslation::translateTitleCase(QStringLiteral("configurator_template_layout"))))
            ->setContentsMargins(16, 0, 16, 0);
    }
};

// Builds one tappable row. The chooser is passed in because a tap has to close the route that
// holds it.
QWidget *chooserRow(const ConfiguratorTemplateEntry &entry, QWidget *chooser)
{
    const QString language = LabelTranslation::currentLanguage();
    namespace fmt = configurator_template_format;
    VyrelTextStyle figure;
    figure.pixelSize = 13;
    figure.weight = 600;
    VyrelTextStyle text;
    text.pixelSize = 13;
    text.weight = 400;
    auto *cells = new QWidget;
    // The cells lie on top of the row and would otherwise receive the mouse events themselves;
    // this lets a tap through to the row beneath.
    cells->setAttribute(Qt::WA_TransparentForMouseEvents);
    columns(cells, lineText(figure, foregroundColor, Qt::AlignLeft, fmt::volumeText(entry.volumeM3, language)),
            lineText(text, foregroundColor, Qt::AlignLeft, entry.configuratorTemplate.description),
            lineText(text, hintColor, Qt::AlignRight, fmt::layoutText(entry.configuratorTemplate, language)));
    // The tap handler outlives the entry list, which is local to rebuild, so it keeps its own copy
    // of the template.
    const ConfiguratorTemplate chosen = entry.configuratorTemplate;
    QPointer<QWidget> owner(chooser);
    auto *row = new AppSheetOutlinedTapRow(
        [chosen, owner] {
            // The template is applied before the sheet closes. The owner is checked only
            // afterwards, so the check also covers a chooser that went away in the meantime.
            ConfiguratorTemplateController::instance().apply(chosen);
            if (owner)
                AppNavigator::popRouteOf(owner, QVariant());
        },
        cells);
    row->setObjectName(QStringLiteral("templateChooserRow"));
    return row;
}

// The key is translated once, at this point; a new language reaches the text because the chooser
// rebuilds on languageChanged.
QWidget *centredText(const QString &key, const QString &name)
{
    VyrelTextStyle style;
    style.pixelSize = 13;
    auto *label = new ConfiguratorLineText(style, hintColor, Qt::AlignCenter, ConfiguratorLineText::Overflow::elide);
    label->setObjectName(name);
    label->setText(LabelTranslation::translate(key));
    return label;
}

} // namespace

ConfiguratorTemplatesChooser::ConfiguratorTemplatesChooser(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("configuratorTemplatesChooser"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // With this as the receiver, both connections end when the chooser is destroyed, so rebuild
    // can't run on a dead widget.
    connect(&ConfiguratorTemplateController::instance(), &ConfiguratorTemplateController::stateChanged, this,
            &ConfiguratorTemplatesChooser::rebuild);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::languageChanged, this, &ConfiguratorTemplatesChooser::rebuild);
    rebuild();
}

// Empties the column and fills it from the controller's present state. Nothing from the previous
// content is reused, so it can run at any time and any number of times.
void ConfiguratorTemplatesChooser::rebuild()
{
    // takeAt passes ownership of the item to the caller, and deleting the item doesn't delete its
    // widget, so both are disposed of. The widget is hidden first because deleteLater leaves it
    // alive until control is back in the event loop, where it would show among the new content.
    // Spacings have no widget.
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const ConfiguratorTemplateController &controller = ConfiguratorTemplateController::instance();
    // Loading and error are tested before the entries, so that a list not yet or not successfully
    // loaded isn't announced as having no templates.
    if (controller.isLoading()) {
        auto *progress = new AppCircularProgress(16, VyrelThemeScope::current().colors.primary);
        progress->setObjectName(QStringLiteral("templateChooserProgress"));
        VyrelThemeScope::followTheme(progress, [progress] { progress->setColor(VyrelThemeScope::current().colors.primary); });
        column_->addSpacing(24);
        column_->addWidget(progress, 0, Qt::AlignHCenter);
        column_->addSpacing(24);
    } else if (controller.error()) {
        column_->addWidget(centredText(QStringLiteral("configurator_templates_load_error"), QStringLiteral("templateChooserError")));
    } else {
        const QList<ConfiguratorTemplateEntry> entries = controller.sortedEntries();
        if (entries.isEmpty()) {
            column_->addWidget(centredText(QStringLiteral("configurator_templates_empty"), QStringLiteral("templateChooserEmpty")));
        } else {
            column_->addWidget(new ChooserHeader);
            for (const ConfiguratorTemplateEntry &entry : entries) {
                column_->addSpacing(8);
                column_->addWidget(chooserRow(entry, this));
            }
        }
    }
    updateGeometry();
}

// Hands the sheet a builder that makes the chooser and puts it into a frame with its buttons. The
// future completes with the value given to popRouteOf.
QFuture<QVariant> ConfiguratorTemplatesChooser::show(QWidget *context)
{
    return AppAdaptiveVyrelSheet::show(
        context,
        [](QWidget *) -> QWidget * {
            auto *chooser = new ConfiguratorTemplatesChooser;
            // The empty answer tells the caller that nothing more is to be done.
            auto *close = new AppSecondaryButton([chooser] { AppNavigator::popRouteOf(chooser, QVariant()); },
                                                 LabelTranslation::translate(QStringLiteral("configurator_templates_close")));
            close->setObjectName(QStringLiteral("templateChooserClose"));
            // The sheet's own action first, closing last, as in every other sheet.
            QList<QWidget *> actions;
            // Asked once, while the sheet is being built; a user who can't manage templates gets
            // only the close button.
            if (ConfiguratorTemplateController::canManage()) {
                auto *create = new AppPrimaryButton([chooser] { AppNavigator::popRouteOf(chooser, kCreateAnswer); },
                                                    LabelTranslation::translate(QStringLiteral("configurator_template_create")),
                                                    AppIconData::duziva(kAddGlyph));
                create->setObjectName(QStringLiteral("templateChooserCreate"));
                actions << create;
            }
            actions << close;
            return new AppFormSheetFrame(LabelTranslation::translate(QStringLiteral("configurator_templates_title")), chooser, actions);
        },
        kMaxSheetRatio);
}

} // namespace features::calculator
