#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_user_badge_colors.h"

#include <QString>
#include <QWidget>

namespace features::settings {

// A role badge of a users-list row: the translated label in the hue's ink on a pale tint of it.
class UsersBadge : public QWidget {
    Q_OBJECT

public:
    UsersBadge(QString labelKey, AppUserBadgeHue hue, QWidget *parent = nullptr);

    const QString &labelKey() const { return key_; }
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString key_;
    AppUserBadgeHue hue_;
    QString text_;
};

} // namespace features::settings
