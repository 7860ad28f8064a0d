#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::parameters {

// Inventory chips carry a price line under the thickness; option chips are the choices of a
// thickness picker.
enum class ThicknessChipKind { inventory, option };

// A rounded chip showing one sheet thickness; the selected one takes the accent colour.
class ThicknessChip : public QWidget {
    Q_OBJECT

public:
    ThicknessChip(QString label, std::optional<QString> secondLine, bool selected, ThicknessChipKind kind,
                  std::function<void()> onTap, QWidget *parent = nullptr);

    const QString &label() const { return label_; }
    const std::optional<QString> &secondLine() const { return secondLine_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    ThicknessChipKind kind() const { return kind_; }
    void tap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont labelFont() const;
    QFont secondLineFont() const;

    QString label_;
    std::optional<QString> secondLine_;
    bool selected_;
    ThicknessChipKind kind_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

} // namespace features::parameters
