#pragma once

#include "common/common_namespace.h"

#include <QScrollArea>

#include <optional>

namespace common {

// A vertical scroll view only as high as its content, up to an optional maximum. A missing,
// infinite or NaN maximum leaves it growing with the content.
class AppSheetShrinkWrapScroll : public QScrollArea {
    Q_OBJECT

public:
    explicit AppSheetShrinkWrapScroll(QWidget *child, std::optional<qreal> maxHeight = std::nullopt,
                                      QWidget *parent = nullptr);

    void setMaxHeight(std::optional<qreal> maxHeight);
    std::optional<qreal> effectiveMaxHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // A child that grows or shrinks (a message shown, a list loaded) changes the height this
    // asks for; the sheet around it is told.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<qreal> maxHeight_;
};

} // namespace common
