#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QWidget>

class QScrollArea;

namespace common {

// The layout of editor forms in sheets: a title, the form, then the actions one under the
// other and an optional destructive button, all stretched to the sheet's width.
class AppFormSheetFrame : public QWidget {
    Q_OBJECT

public:
    AppFormSheetFrame(const QString &title, QWidget *content, const QList<QWidget *> &actions,
                      QWidget *destructiveButton = nullptr, QWidget *parent = nullptr);

    QWidget *column() const { return column_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QWidget *column_;
    QScrollArea *scroll_;
};

} // namespace common
