#pragma once

#include "features/features_namespace.h"

#include <QScrollArea>

class QVBoxLayout;

namespace features::settings {

// The scrolling body of the user form. Wider than 640 with the permissions card it has two
// columns (the form at 4, permissions and session at 6, at most 1000 wide, the password change
// under both); otherwise one column of at most 720: the form, the password change, the session.
class UserFormPageBody : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kTwoColumnMinWidth = 640;
    static constexpr int kSingleColumnMaxWidth = 720;
    static constexpr int kTwoColumnMaxWidth = 1000;

    // `form` is the shaking column (`formColumn` its layout) of the information and activation
    // cards and the save footer `footer`; in one column the permissions card joins it above the
    // footer. Permissions, session and password may be null.
    UserFormPageBody(QWidget *form, QVBoxLayout *formColumn, QWidget *footer, QWidget *permissions,
                     QWidget *session, QWidget *password, QWidget *parent = nullptr);

    bool isTwoColumn() const { return twoColumn_; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool twoColumn);
    void relayoutInsets();

    QWidget *form_;
    QVBoxLayout *formColumn_;
    QWidget *footer_;
    QWidget *permissions_;
    QWidget *session_;
    QWidget *password_;
    QWidget *holder_ = nullptr;
    bool twoColumn_ = false;
    bool arranged_ = false;
};

} // namespace features::settings
