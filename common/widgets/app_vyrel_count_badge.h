#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The number of visible list entries beside a list's search field, written out in full.
class AppVyrelCountBadge : public QWidget {
    Q_OBJECT

public:
    explicit AppVyrelCountBadge(qint64 count, QWidget *parent = nullptr);

    void setCount(qint64 count);
    qint64 count() const { return count_; }
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 count_;
};

} // namespace common
