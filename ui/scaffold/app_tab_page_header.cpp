#include "ui/scaffold/app_tab_page_header.h"
#include "ui/ui_namespace.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {
// Against the sides' 1 each: the sides get space only once the toolbar is at its cap.
constexpr int kToolbarStretch = 1 << 20;
} // namespace

AppTabPageHeader::AppTabPageHeader(const QString &title, const QList<QWidget *> &actions,
                                   QWidget *toolbar, qreal maxToolbarWidth, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    // The header's own margins; with a toolbar the bottom one shrinks to 4.
    row->setContentsMargins(24, 20, 24, toolbar ? 4 : 14);
    row->setSpacing(8);
    title_->setObjectName(QStringLiteral("tabPageTitle"));
    title_->setMinimumHeight(toolbar ? 32 : 0);
    row->addWidget(title_, 1, Qt::AlignVCenter | Qt::AlignLeft);
    for (QWidget *action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (toolbar) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 0, 8, 8);
        // The toolbar takes all the width up to its cap; beyond it the two sides share the rest.
        toolbar->setMaximumWidth(int(std::min<qreal>(maxToolbarWidth, QWIDGETSIZE_MAX)));
        bar->addStretch(1);
        bar->addWidget(toolbar, kToolbarStretch);
        bar->addStretch(1);
        column->addLayout(bar);
    }
    applyTheme();
}

void AppTabPageHeader::setTitle(const QString &title)
{
    title_->setText(title);
}

void AppTabPageHeader::applyTheme()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    title_->setFont(theme.rootHeaderTitle.font());
    title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(theme.colors.foreground.name()));
}

} // namespace ui
