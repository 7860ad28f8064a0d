#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

namespace features::settings {

// "Inactive" above a user's name: the error colour, drawn for the current theme when it paints.
class UsersInactiveBadge : public QWidget {
    Q_OBJECT

public:
    explicit UsersInactiveBadge(QWidget *parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

} // namespace features::settings
