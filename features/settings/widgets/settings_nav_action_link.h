#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace common { class AppCircularProgress; }

namespace features::settings {

// A destructive row of a settings links group (sign out, delete the account): icon and label
// in the theme's destructive red. While busy a spinner stands at the end and the row takes no
// presses; without a press action it takes none either.
class SettingsNavActionLink : public QWidget {
    Q_OBJECT

public:
    SettingsNavActionLink(const QString &labelKey, AppIconData icon, std::function<void()> onPressed,
                          bool busy = false, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setOnPressed(std::function<void()> onPressed);
    bool isBusy() const { return busy_; }
    bool acceptsPresses() const { return onPressed_ && !busy_; }
    QLabel *label() const { return label_; }
    common::AppCircularProgress *spinner() const { return spinner_; }

    QSize sizeHint() const override;

    static constexpr int kIconSize = 20;
    static constexpr int kSpinnerSize = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    QString labelKey_;
    AppIconData icon_;
    std::function<void()> onPressed_;
    bool busy_;
    QLabel *label_;
    common::AppCircularProgress *spinner_;
};

} // namespace features::settings
