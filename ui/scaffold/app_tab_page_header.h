#pragma once

#include "ui/ui_namespace.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace ui {

// The root header of a tab page: the page's title, large, at the start; its actions at the end;
// an optional search-and-filter toolbar below.
class AppTabPageHeader : public QWidget {
    Q_OBJECT

public:
    AppTabPageHeader(const QString &title, const QList<QWidget *> &actions, QWidget *toolbar,
                     QWidget *parent = nullptr);

    QLabel *titleLabel() const { return title_; }
    void setTitle(const QString &title);
    void applyTheme();

private:
    QLabel *title_;
};

} // namespace ui
