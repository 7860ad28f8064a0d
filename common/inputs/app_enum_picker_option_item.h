#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_keyboard_button.h"

namespace common {

// One choice of a picker: its title (semibold in the primary colour when selected), an optional
// one-line subtitle and, when selected, a check mark.
class AppEnumPickerOptionItem : public AppKeyboardButton {
    Q_OBJECT

public:
    AppEnumPickerOptionItem(const QString &title, const QString &subtitle, bool selected,
                            std::function<void()> onTap, QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    // For a picker that stays open while its choices change.
    void setSelected(bool selected);
    QString title() const { return text(); }
    QString subtitle() const { return subtitle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString subtitle_;
    bool selected_;
    bool hovered_ = false;
};

} // namespace common
