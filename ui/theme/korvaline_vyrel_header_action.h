#pragma once

#include "ui/theme/app_icon_data.h"
#include "ui/ui_namespace.h"

#include <QAbstractButton>

#include <functional>

namespace ui {

// An icon action of a page header: a round, borderless button that tints on hover.
class KorvalineVyrelHeaderAction : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal backIconSize = 24;
    static AppIconData backIconData();

    KorvalineVyrelHeaderAction(const AppIconData &icon, qreal iconSize, const QString &label,
                               std::function<void()> onPressed, QWidget *parent = nullptr);

    // The back action of page headers, labelled with the kit's back label.
    static KorvalineVyrelHeaderAction *back(std::function<void()> onPressed,
                                            QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIconData icon_;
    qreal iconSize_;
    bool hovered_ = false;
};

} // namespace ui
