#pragma once

#include "features/features_namespace.h"

#include <QPointer>
#include <QWidget>

namespace features::shell {

// Shows the configurator page only to users who may use it; anyone else sees an empty area and,
// if the configurator tab is still selected after this frame, is moved to their default tab.
class ConfiguratorAccessGate : public QWidget {
    Q_OBJECT

public:
    explicit ConfiguratorAccessGate(QWidget *child, QWidget *parent = nullptr);

    // Re-evaluates the gate for the current user.
    void refresh();
    bool isOpen() const { return open_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> child_;
    bool open_ = false;
};

} // namespace features::shell
