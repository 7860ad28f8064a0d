#pragma once

#include "common/widgets/app_keyboard_button.h"
#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

namespace features::offers {

// The remove control of a granted user's row: a bordered square holding the revoke icon. Enter
// and Space press it when it has the focus.
class RecordAccessRevokeButton : public AppKeyboardButton {
    Q_OBJECT

public:
    explicit RecordAccessRevokeButton(QWidget *parent = nullptr);

    static AppIconData revokeIcon();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::offers
