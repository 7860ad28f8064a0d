/*
 * Builds the view that takes the place of an empty list. The constructor does the whole job: it
 * stacks icon, title and message in a column, puts that column in a scroll area, and hands the
 * scroll area with the refresh action to the indicator, which fills the widget. Translations and
 * theme colours are read while the constructor runs.
 */
#include "common/common_namespace.h"
#include "common/lists/app_vyrel_list_empty_state.h"

#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace common {

AppVyrelListEmptyState::AppVyrelListEmptyState(const AppIconData &icon, const QString &titleKey,
                                               const QString &messageKey,
                                               AppRefreshIndicator::RefreshAction onRefresh,
                                               QWidget *parent)
    : QWidget(parent)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // This stretch and the one after the message share the spare height equally, which centres the
    // group. In a view too short for the text both shrink to nothing and the column scrolls.
    column->addStretch(1);
    auto *glyph = new AppDuziva(icon, 40);
    glyph->setColor(theme.colors.mutedForeground);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel *title = makeVyrelLabel(LabelTranslation::translate(titleKey),
                                   theme.typography.step(6).withSize(18).withWeight(600).withColor(
                                       theme.colors.foreground));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(6);
    QLabel *message = makeVyrelLabel(LabelTranslation::translate(messageKey),
                                     theme.typography.step(4).withSize(14).withWeight(400).withColor(
                                         theme.colors.mutedForeground));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    column->addStretch(1);

    // The scroll view makes the message pullable; the content is at least as tall as the view,
    // so the message stays centred.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area resize the column to the view. Without it the column would keep its own
    // size, leaving the stretches no spare height and the wrapped labels no view width to follow.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // After setWidget, which turns the fill on: the page shows through.
    content->setAutoFillBackground(false);
    indicator_ = new AppRefreshIndicator(std::move(onRefresh), scroll, 0, 40);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(indicator_);
}

} // namespace common
