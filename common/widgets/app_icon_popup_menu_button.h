#pragma once

#include "common/common_namespace.h"
#include "common/widgets/app_keyboard_button.h"
#include "ui/theme/app_icon_data.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

#include <QFrame>

namespace common {

// A 34 px square button showing an icon or a short label; pressing it (or Enter) toggles a menu
// of options with a check before the selected one. It keeps no selection: the caller passes
// the new value back with setSelected.
class AppIconPopupMenuButton : public AppKeyboardButton {
    Q_OBJECT

public:
    AppIconPopupMenuButton(const QString &tooltip, std::optional<AppIconData> icon,
                           std::optional<QString> label, QList<QVariant> options,
                           QVariant selected, std::function<QString(const QVariant &)> labelFor,
                           std::function<void(const QVariant &)> onSelected,
                           QWidget *parent = nullptr);

    void setSelected(const QVariant &selected);
    // What the closed button shows: its tooltip and either an icon or a short label.
    void setFace(const QString &tooltip, std::optional<AppIconData> icon, std::optional<QString> label);
    bool isMenuOpen() const { return menu_ && menu_->isVisible(); }
    QFrame *menu() const { return menu_; }
    // Chooses the option at `index` as a click in the open menu would.
    void choose(int index);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void toggleMenu();
    void buildMenu();

    std::optional<AppIconData> icon_;
    std::optional<QString> label_;
    QList<QVariant> options_;
    QVariant selected_;
    std::function<QString(const QVariant &)> labelFor_;
    std::function<void(const QVariant &)> onSelected_;
    QPointer<QFrame> menu_;
    bool keyboardFocus_ = false;
};

} // namespace common
