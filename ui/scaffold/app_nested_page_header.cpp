/*
 * Builds one row from an optional back action, a column of title and subtitle, and the caller's
 * actions, all laid out once in the constructor. Fonts are set there too, while the text colours
 * come from applyColors, which is handed to the theme scope so that it can run again for another
 * theme.
 */
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/ui_namespace.h"

#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/korvaline_vyrel_header_action.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

AppNestedPageHeader::AppNestedPageHeader(const QString &title,
                                         const std::optional<QString> &subtitle,
                                         const QList<QWidget *> &actions, bool showBack,
                                         std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 16, 12);
    row->setSpacing(8);

    if (showBack) {
        // The action may outlive the header, so it holds a weak pointer and does nothing once the
        // header is gone.
        QPointer<AppNestedPageHeader> self(this);
        std::function<void()> action = onBack ? std::move(onBack) : std::function<void()>([self] {
            // Without a callback the back action pops the nearest route, if it can.
            if (!self)
                return;
            if (AppNavigator *nav = AppNavigator::of(self); nav && nav->canPop())
                AppNavigator::popRouteOf(self);
        });
        back_ = KorvalineVyrelHeaderAction::back(std::move(action), this);
        back_->setObjectName(QStringLiteral("nestedHeaderBack"));
        row->addWidget(back_, 0, Qt::AlignVCenter);
    }

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->setContentsMargins(0, 0, 0, 0);
    title_->setFont(theme.nestedHeaderTitle.font());
    title_->setTextInteractionFlags(Qt::NoTextInteraction);
    titles->addWidget(title_);
    // A missing subtitle and one made only of spaces both end up empty here, so no label is
    // created and subtitle_ stays null.
    const QString trimmed = subtitle ? subtitle->trimmed() : QString();
    if (!trimmed.isEmpty()) {
        subtitle_ = new QLabel(trimmed, this);
        QFont f = AppFonts::atPixels(12);
        subtitle_->setFont(f);
        titles->addWidget(subtitle_);
    }
    // Stretch 1 against the 0 of the other items gives the titles the spare width and pushes the
    // actions to the end.
    row->addLayout(titles, 1);
    for (QWidget *action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
    // Comes after the labels are settled, because applyColors reads both of them.
    VyrelThemeScope::followTheme(this, [this] { applyColors(); });
}

void AppNestedPageHeader::applyColors()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const QColor fg = theme.colors.foreground;
    title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(fg.name()));
    if (subtitle_) {
        const QColor sub = theme.colors.mutedForeground;
        subtitle_->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(sub.name()));
    }
}

} // namespace ui
