/*
 * Lays out a settings row with the title and optional subtitle in a stretching column and an
 * AppSwitch at the trailing edge. The row keeps no state of its own: the change action moves into
 * the switch, and setValue() hands the caller's answer on to it.
 */
#include "common/common_namespace.h"
#include "common/selection/app_switch_row.h"

#include "common/selection/app_switch.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

QLabel *AppSwitchRow::text(const QString &key, bool title)
{
    auto *label = new QLabel;
    label->setWordWrap(true);
    VyrelThemeScope::translateLabel(label, key);
    // The font is set again whenever the theme changes, so the label keeps its size and weight
    // under new typography.
    VyrelThemeScope::followTheme(label, [label, title] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(title ? 12 : 11).withWeight(title ? 600 : 400).font());
    });
    VyrelThemeScope::colorLabel(label, title ? &VyrelColorScheme::foreground : &VyrelColorScheme::mutedForeground);
    return label;
}

// The title is required, the subtitle may be null. Both widgets and the switch become children of
// the row through its layouts.
AppSwitchRow::AppSwitchRow(QWidget *title, QWidget *subtitle, bool value,
                           std::function<void(bool)> onChanged, QMargins outerInset,
                           QWidget *parent)
    : QWidget(parent)
    , switch_(new AppSwitch(value, std::move(onChanged)))
{
    auto *row = new QHBoxLayout(this);
    // The trailing inset shrinks by 8 px but not below zero: 20 becomes 12, 5 becomes 0.
    row->setContentsMargins(outerInset.left(), outerInset.top(), std::max(outerInset.right() - 8, 0),
                            outerInset.bottom());
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    for (QWidget *text : {title, subtitle}) {
        if (auto *label = qobject_cast<QLabel *>(text))
            label->setWordWrap(true);
    }
    column->addWidget(title);
    if (subtitle) {
        column->addSpacing(2);
        column->addWidget(subtitle);
    }
    const Qt::Alignment align = subtitle ? Qt::AlignTop : Qt::AlignVCenter;
    row->addLayout(column, 1);
    row->setAlignment(column, align);
    row->addSpacing(12);
    // The switch sits 8 px toward the trailing edge.
    row->addWidget(switch_, 0, align);
    // Screen readers get the title's text as the switch's name; a title that is not a QLabel gives
    // an empty one.
    switch_->setAccessibleName(qobject_cast<QLabel *>(title) ? qobject_cast<QLabel *>(title)->text()
                                                             : QString());
}

void AppSwitchRow::setValue(bool value)
{
    switch_->setValue(value);
}

} // namespace common
