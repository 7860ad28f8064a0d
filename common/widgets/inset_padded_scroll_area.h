#pragma once

#include "common/common_namespace.h"

#include <QMargins>
#include <QPointer>
#include <QScrollArea>

namespace common {

class AppInputBlocker;

// A page's one vertical scroll, clear of the header bar: its content's layout takes `padding`
// plus the page's top inset, again whenever the insets change. While the page is busy an input
// blocker can cover it so that nothing in it can be pressed.
class InsetPaddedScrollArea : public QScrollArea {
public:
    InsetPaddedScrollArea(QWidget *content, QMargins padding, const QString &objectName);

    void setBlocker(AppInputBlocker *blocker);

protected:
    bool event(QEvent *event) override;

private:
    void relayout();

    QMargins padding_;
    QPointer<AppInputBlocker> blocker_;
};

} // namespace common
