#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/app_shell_nav_entry.h"

#include <QAbstractButton>

namespace features::shell {

// One destination on a navigation surface: a sidebar row (icon and label side by side), a rail
// cell (the icon alone, the label as its tooltip) or a bottom-bar cell (icon over label).
class DashboardNavItem : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { sidebar, rail, bottom };

    DashboardNavItem(Style style, const AppShellNavEntry &entry, int index, bool selected,
                     QWidget *parent = nullptr);

    int index() const { return index_; }
    bool isSelectedItem() const { return selected_; }
    void setSelectedItem(bool selected);
    void retranslate();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Style style_;
    AppShellNavEntry entry_;
    int index_;
    bool selected_;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
    QString label_;
};

} // namespace features::shell
