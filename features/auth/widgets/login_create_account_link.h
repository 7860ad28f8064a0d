#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace common { class AppSecondaryButton; }

namespace features::auth {

// "No account yet?" with the button that opens the sign-up page, under the sign-in button.
class LoginCreateAccountLink : public QWidget {
    Q_OBJECT

public:
    explicit LoginCreateAccountLink(QWidget *parent = nullptr);

    QLabel *prompt() const { return prompt_; }
    AppSecondaryButton *button() const { return button_; }

private:
    QLabel *prompt_;
    AppSecondaryButton *button_;
};

} // namespace features::auth
