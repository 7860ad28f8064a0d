#pragma once

#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

namespace common {

// The outline action. 44 px and taller take the standard look; lower ones the compact outline.
class AppSecondaryButton : public VyrelButton {
    Q_OBJECT

public:
    AppSecondaryButton(std::function<void()> onPressed, const QString &text,
                       std::optional<AppIconData> leadingIcon = std::nullopt,
                       bool autofocus = false, bool expand = false, qreal height = 44,
                       QWidget *parent = nullptr);

    static StyleDelta styleFor(qreal height);
    bool usesCompactStyle() const { return height_ < 44; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    qreal height_;
    bool autofocus_;
};

} // namespace common
