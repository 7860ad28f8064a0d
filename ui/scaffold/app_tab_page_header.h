#pragma once

#include "ui/ui_namespace.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace ui {

// The root header of a tab page: the page's title, large, at the start; its actions at the end;
// an optional search-and-filter toolbar below, as wide as the page's content at most and centred
// over it (on a wide window the search bar does not run past the cards it searches).
class AppTabPageHeader : public QWidget {
    Q_OBJECT

public:
    AppTabPageHeader(const QString &title, const QList<QWidget *> &actions, QWidget *toolbar,
                     qreal maxToolbarWidth = QWIDGETSIZE_MAX, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return title_; }
    void setTitle(const QString &title);
    void applyTheme();

private:
    QLabel *title_;
};

} // namespace ui
