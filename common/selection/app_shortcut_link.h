#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_keyboard_button.h"
#include "ui/theme/app_icon_data.h"

#include <functional>

namespace common {

class AppCircularProgress;

// A row of a shortcut group: an icon, the label and a chevron. While loading the chevron turns
// into a spinner and the row takes no presses; without a tap action it takes none either.
class AppShortcutLink : public AppKeyboardButton {
    Q_OBJECT

public:
    AppShortcutLink(std::optional<AppIconData> icon, const QString &label,
                    std::function<void()> onTap, bool loading = false, QWidget *parent = nullptr);

    void setLoading(bool loading);
    // A row whose action destroys something: icon and label in the destructive colour.
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }
    // Action rows (sign out) lead nowhere and show no chevron.
    void setShowsChevron(bool shows);
    bool isLoading() const { return loading_; }
    bool acceptsTaps() const { return onTap_ && !loading_; }
    // Label size: 13 (shortcut rows) or 14 (legal rows).
    void setLabelSize(qreal size);

    QSize sizeHint() const override { return QSize(240, 48); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    std::optional<AppIconData> icon_;
    std::function<void()> onTap_;
    bool loading_;
    qreal labelSize_ = 13;
    bool destructive_ = false;
    bool showsChevron_ = true;
    AppCircularProgress *spinner_;
};

} // namespace common
