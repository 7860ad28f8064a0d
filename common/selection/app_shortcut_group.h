#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QWidget>

namespace common {

class VyrelItemGroup;

// A group of shortcut rows with ripples and full-width dividers; framed groups are a card of
// their own. An empty group takes no space.
class AppShortcutGroup : public QWidget {
    Q_OBJECT

public:
    AppShortcutGroup(const QList<QWidget *> &links, bool framed, QWidget *parent = nullptr);

    int linkCount() const { return count_; }
    QSize sizeHint() const override;

private:
    VyrelItemGroup *group_ = nullptr;
    int count_;
};

} // namespace common
