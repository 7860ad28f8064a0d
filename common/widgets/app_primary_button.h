#pragma once

#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

namespace common {

// The filled primary action: 44 px high, 16 px side inset, optional 18 px leading icon.
class AppPrimaryButton : public VyrelButton {
    Q_OBJECT

public:
    AppPrimaryButton(std::function<void()> onPressed, const QString &text,
                     std::optional<AppIconData> leadingIcon = std::nullopt,
                     bool autofocus = false, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool autofocus_;
};

} // namespace common
