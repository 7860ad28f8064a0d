/*
 * Mirrors the shared template controller as a column holding a progress ring, an error line, an
 * empty line or one row per template. A state change of the controller or a change of language
 * leads to rebuild, which empties the column and fills it afresh. A tap on a row starts a detached
 * coroutine that asks for confirmation and hands the deletion to the controller. The row itself is
 * not removed there; it goes when a later rebuild finds the list without it.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/configurator_templates_parameters_card.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_haptics.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/sheets/app_action_confirm_sheet.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/calculator/utils/configurator_template_format.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

using calculator::ConfiguratorTemplateController;

constexpr char32_t kDeleteGlyph = 0xE872;
constexpr qreal kTextSize = 13;
constexpr int kRowPadding = 12;
constexpr int kMessagePadding = 14;

QFont lineFont()
{
    return VyrelThemeScope::current().typography.step(4).withSize(kTextSize).withWeight(400).font();
}

// One line of text in the theme's colour `role`, cut with an ellipsis to the width it gets.
class ElidedLine : public QWidget {
public:
    ElidedLine(QString text, QColor VyrelColorScheme::*role)
        : text_(std::move(text))
        , role_(role)
    {
        // Ignoring the width hint lets the layout make the line narrower than its text, which
        // paintEvent then cuts; otherwise a long description would widen the whole card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The height follows from the theme's font, so it has to be worked out again with each
        // theme change.
        VyrelThemeScope::followTheme(this, [this] {
            setFont(lineFont());
            setFixedHeight(QFontMetrics(font()).height());
            update();
        });
    }

    QSize sizeHint() const override { return QSize(QFontMetrics(font()).horizontalAdvance(text_), QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        // The colour is looked up through the member pointer at each paint, so after a theme
        // change a repaint is enough.
        p.setPen(VyrelThemeScope::current().colors.*role_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QColor VyrelColorScheme::*role_;
};

// The box has no parent yet; the caller must put it into a layout, which takes it over.
QWidget *message(const QString &key, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, kMessagePadding, 0, kMessagePadding);
    layout->addWidget(new ElidedLine(LabelTranslation::translate(key), &VyrelColorScheme::mutedForeground));
    return box;
}

} // namespace

// The row keeps the full line, so text() is not shortened even when the painted line is.
ConfiguratorTemplateParametersRow::ConfiguratorTemplateParametersRow(const calculator::ConfiguratorTemplateEntry &entry,
                                                                     const QString &languageCode, std::function<void()> onTap,
                                                                     QWidget *parent)
    : QWidget(parent)
    , text_(calculator::configurator_template_format::parametersRowText(entry, languageCode))
{
    setObjectName(QStringLiteral("configuratorTemplateRow"));
    tap_ = new ParametersTappableListRow(std::move(onTap), new ElidedLine(text_, &VyrelColorScheme::foreground),
                                         QMargins(0, kRowPadding, 0, kRowPadding));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tap_);
}

ConfiguratorTemplatesParametersCard::ConfiguratorTemplatesParametersCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("configuratorTemplatesParametersCard"));
    auto *list = new QWidget;
    column_ = new QVBoxLayout(list);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ParametersSectionCard({QStringLiteral("configurator_templates_title"), false, false}, {list}));

    // Naming the card as receiver ends the connection with the card, while the controller is a
    // shared instance.
    connect(&ConfiguratorTemplateController::instance(), &ConfiguratorTemplateController::stateChanged, this,
            &ConfiguratorTemplatesParametersCard::rebuild);
    // The volumes and sizes are written in the user's notation.
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
}

// The states are tested in a fixed order, loading, error, empty, and the first that applies is the
// only one shown. While loading, neither an error nor existing entries appear.
void ConfiguratorTemplatesParametersCard::rebuild()
{
    // takeAt hands over the layout item but leaves its widget alive, so the two are disposed of
    // separately. Spacings have no widget, hence the test.
    while (QLayoutItem *item = column_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // The deletion waits for the event loop, so a row is not destroyed under an event it
            // may still be handling. Until then it would stay visible over the new content, which
            // is why it is hidden first.
            w->deleteLater();
        }
        delete item;
    }
    const ConfiguratorTemplateController &controller = ConfiguratorTemplateController::instance();
    if (controller.isLoading()) {
        auto *progress = new AppCircularProgress(16, VyrelThemeScope::current().colors.primary);
        progress->setObjectName(QStringLiteral("configuratorTemplatesProgress"));
        // Tied to the ring and not to the card, because each rebuild that finds the controller
        // loading makes a new ring and the lambda holds a bare pointer to it.
        VyrelThemeScope::followTheme(progress, [progress] { progress->setColor(VyrelThemeScope::current().colors.primary); });
        column_->addSpacing(kMessagePadding);
        column_->addWidget(progress, 0, Qt::AlignHCenter);
        column_->addSpacing(kMessagePadding);
        return;
    }
    if (controller.error()) {
        column_->addWidget(message(QStringLiteral("configurator_templates_load_error"), QStringLiteral("configuratorTemplatesError")));
        return;
    }
    const QList<calculator::ConfiguratorTemplateEntry> entries = controller.sortedEntries();
    if (entries.isEmpty()) {
        column_->addWidget(message(QStringLiteral("configurator_templates_empty"), QStringLiteral("configuratorTemplatesEmpty")));
        return;
    }
    const QString language = LabelTranslation::currentLanguage();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const calculator::ConfiguratorTemplate value = entries[i].configuratorTemplate;
        // The tap callback is needed to construct the row but must also know the row. It therefore
        // shares a holder that is filled once the constructor has returned; the QPointer in it
        // turns null when the row is destroyed, and a late tap then does nothing.
        auto guard = std::make_shared<QPointer<QWidget>>();
        auto *row = new ConfiguratorTemplateParametersRow(entries[i], language, [guard, value] {
            if (*guard)
                DetachedTask::start(deleteTemplate(*guard, value));
        });
        *guard = row;
        column_->addWidget(row);
        // Dividers stand only between rows: three templates get two.
        if (i + 1 < entries.size())
            column_->addWidget(new AppListDivider(AppListDivider::Tone::groupedList));
    }
}

QList<ConfiguratorTemplateParametersRow *> ConfiguratorTemplatesParametersCard::rows() const
{
    QList<ConfiguratorTemplateParametersRow *> found;
    for (int i = 0; i < column_->count(); ++i) {
        // The column also holds dividers, message boxes and spacings; the cast gives null for
        // these, also where an item has no widget.
        if (auto *row = qobject_cast<ConfiguratorTemplateParametersRow *>(column_->itemAt(i)->widget()))
            found << row;
    }
    return found;
}

QStringList ConfiguratorTemplatesParametersCard::rowTexts() const
{
    QStringList texts;
    for (const ConfiguratorTemplateParametersRow *row : rows())
        texts << row->text();
    return texts;
}

// The template is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first suspension. Being static, it does not depend on the card
// still existing.
QCoro::Task<void> ConfiguratorTemplatesParametersCard::deleteTemplate(QWidget *row, calculator::ConfiguratorTemplate value)
{
    // A rebuild may destroy the row while the sheet is open, so it is tracked from before the wait
    // and tested after it; a confirmation for a vanished row deletes nothing.
    QPointer<QWidget> shown(row);
    QFuture<bool> asked = showAppActionConfirmSheet(row, AppIconData::duziva(kDeleteGlyph), QStringLiteral("configurator_template_delete"),
                                                    QStringLiteral("configurator_template_delete_title"),
                                                    QStringLiteral("configurator_template_delete_confirm"));
    const bool confirmed = co_await asked;
    if (!confirmed || !shown)
        co_return;
    // If this throws, the success haptic below is skipped and the exception goes on to whoever
    // awaits the task.
    co_await ConfiguratorTemplateController::instance().deleteTemplate(std::move(value));
    co_await AppHaptics::success();
}

} // namespace features::parameters
