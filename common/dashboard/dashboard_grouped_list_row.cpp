/*
 * Lays out caller-supplied widgets as one row of a grouped card and paints only the press ink and
 * the divider itself. Whether onTap is set decides everything interactive: cursor, focus, chevron,
 * ink and the Return key. A click by mouse or key reaches onTap through the clicked signal.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_grouped_list_row.h"

#include "common/widgets/app_vyrel_item_ripple_constants.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace common {

DashboardGroupedListRow::DashboardGroupedListRow(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , options_(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    // The divider gets a pixel of its own, here and in the bottom margin below, so the content has
    // the same room with and without it: 65 px with, 64 without.
    setMinimumHeight(64 + (options_.showDivider ? 1 : 0));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    if (options_.onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { options_.onTap(); });
    } else {
        setFocusPolicy(Qt::NoFocus);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(options_.leftInset, 12, options_.rightInset.value_or(6),
                            12 + (options_.showDivider ? 1 : 0));
    row->setSpacing(0);
    if (options_.leading) {
        row->addWidget(options_.leading, 0, Qt::AlignTop);
        row->addSpacing(options_.gapAfterLeading);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    if (options_.title)
        column->addWidget(options_.title);
    if (options_.subtitle) {
        column->addSpacing(2);
        column->addWidget(options_.subtitle);
    }
    if (options_.thirdLine) {
        column->addSpacing(4);
        column->addWidget(options_.thirdLine);
    }
    if (options_.fourthLine) {
        column->addSpacing(4);
        column->addWidget(options_.fourthLine);
    }
    column->addStretch(1);
    // Adding the column to the row's layout makes this button the parent of the texts in it, which
    // then live and die with the row.
    row->addLayout(column, 1);
    if (options_.onTap) {
        row->addSpacing(4);
        auto *chevron = new AppDuziva(KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::chevronRight), 20);
        VyrelThemeScope::followTheme(chevron, [chevron] {
            chevron->setColor(VyrelThemeScope::current().colors.mutedForeground);
        });
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    // Mouse events pass through these widgets and their children to the row, so a press on a text
    // still counts as a press on the row. A leading control therefore gets no clicks of its own.
    for (QWidget *w : {options_.leading, options_.title, options_.subtitle, options_.thirdLine,
                       options_.fourthLine}) {
        if (w)
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void DashboardGroupedListRow::keyPressEvent(QKeyEvent *event)
{
    if (options_.onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Goes through click() rather than calling onTap directly, so that clicked is emitted as
        // for the mouse. Other keys, such as Space, are left to the base class.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DashboardGroupedListRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ink stops above the divider: in a row of 65 px it covers 0 to 64 and the line takes the
    // last pixel.
    const QRectF body(0, 0, width(), height() - (options_.showDivider ? 1 : 0));
    if (options_.onTap && (underMouse() || isDown() || hasFocus())) {
        const QColor base = VyrelThemeScope::current().colors.foreground;
        QPainterPath ink;
        ink.addRoundedRect(body, options_.inkRadius, options_.inkRadius);
        p.fillPath(ink, isDown() ? AppVyrelItemRippleConstants::splashColor(base)
                                 : AppVyrelItemRippleConstants::hoverColor(base));
    }
    if (options_.showDivider)
        p.fillRect(QRectF(0, height() - 1, width(), 1),
                   AppUiColorConstants::groupedListDivider(VyrelThemeScope::isDark()));
}

} // namespace common
