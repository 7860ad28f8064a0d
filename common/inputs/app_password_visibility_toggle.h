#pragma once

#include "common/common_namespace.h"

#include <QAbstractButton>

class QLineEdit;

namespace common {

// The eye button of password fields: a 40 x 40 px target that shows the "show" glyph while the
// text is hidden and the "hide" glyph while it is visible, and flips the field's echo mode.
class AppPasswordVisibilityToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit AppPasswordVisibilityToggle(QLineEdit *field, QWidget *parent = nullptr);

    bool isObscured() const;
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncAccessibleName();
    QLineEdit *field_;
};

// The builder of the toggle for a password field.
AppPasswordVisibilityToggle *appPasswordObscuduZivaBuilder(QLineEdit *field);

} // namespace common
