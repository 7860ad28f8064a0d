#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace common {
class AppLabeledTextField;
class AppLoadingPrimaryButton;
class AppSecondaryButton;
class AppDestructiveSecondaryButton;
} // namespace common

namespace features::settings {

// The sheet that adds an archive address or edits one: one e-mail field, the confirm button
// (only for a valid address), cancel and, when editing, remove. A refused address keeps the
// sheet open with the "invalid_email" toast.
class OfferArchiveEmailRecipientEditorSheet : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString titleKey;
        QString confirmKey;
        QString initialAddress;
        // True when the controller took the address.
        std::function<bool(const QString &)> onSubmit;
        // Only when editing; gets the sheet so that it can close it after the confirmation.
        std::function<QCoro::Task<void>(QWidget *sheet)> onDelete;
    };

    explicit OfferArchiveEmailRecipientEditorSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);

    AppLabeledTextField *emailField() const { return email_; }
    AppLoadingPrimaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    AppDestructiveSecondaryButton *deleteButton() const { return delete_; }
    bool canConfirm() const;

    void submit();

private:
    void refresh();
    QCoro::Task<void> runDelete();

    Config config_;
    AppLabeledTextField *email_;
    AppLoadingPrimaryButton *confirm_;
    AppSecondaryButton *cancel_;
    AppDestructiveSecondaryButton *delete_ = nullptr;
    bool submitting_ = false;
    bool deleting_ = false;
};

} // namespace features::settings
