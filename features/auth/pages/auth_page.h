#pragma once

#include "features/features_namespace.h"
#include "ui/glass/app_glass_edge.h"

#include <QWidget>

namespace ui { class AppPageScaffold; }

namespace features::auth {

class AuthBrandedColumn;
class AuthLoadingPrimaryButton;

// What the signed-out pages share: the scaffold they are laid out in once (they follow theme and
// language in place), the branded column with the form card, the busy state of the page's
// submit button and the toast that tells a failure or a success.
class AuthPage : public QWidget {
    Q_OBJECT

public:
    AppPageScaffold *scaffold() const { return scaffold_; }
    bool isSubmitting() const { return submitting_; }

protected:
    AuthPage(const QString &objectName, QWidget *parent);

    // Puts `body` (under `header`, when given) into the page's scaffold.
    void setBody(QWidget *body, QWidget *header = nullptr,
                 AppGlassInsetMode insetMode = AppGlassInsetMode::mediaQuery);
    // The brand logo and name over a card holding `cardContent`; the page may add below it.
    static AuthBrandedColumn *brandedCard(QWidget *cardContent);

    // The button that turns into a spinner while the page submits.
    void setSubmitButton(AuthLoadingPrimaryButton *button) { submitButton_ = button; }
    void setSubmitting(bool submitting);
    // Still on its navigator's stack (not popped or replaced while the work ran).
    bool isStillShown() const;
    // A toast with the translation of `key`: an alert for a failure, an info for a success.
    void showFailure(const QString &key);
    void showFailureText(const QString &text);
    void showSuccess(const QString &key);

private:
    AppPageScaffold *scaffold_ = nullptr;
    AuthLoadingPrimaryButton *submitButton_ = nullptr;
    bool submitting_ = false;
};

} // namespace features::auth
