#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_list_badge_colors.h"

#include <QWidget>

#include <functional>

namespace common {

// A small badge of a record list's card: the label on a tinted box. Its colours come from a
// palette function that answers for the current theme and that it asks on every paint, so a
// theme change needs no rebuilt card. The offers and the orders cards share it.
class AppVyrelTintedBadge : public QWidget {
    Q_OBJECT

public:
    using Colors = std::function<AppTintedBadgeColors()>;

    AppVyrelTintedBadge(const QString &label, Colors colors, QWidget *parent = nullptr);

    QString label() const { return label_; }
    AppTintedBadgeColors currentColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    Colors colors_;
};

} // namespace common
