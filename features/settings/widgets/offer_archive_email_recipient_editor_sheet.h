#pragma once

#include "common/widgets/sheets/app_list_item_editor_sheet.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>

#include <functional>
#include <optional>

namespace features::settings {

// The sheet that adds an archive address or edits one: one e-mail field, the confirm button
// (only for a valid address), cancel and, when editing, remove. A refused address keeps the
// sheet open with the "invalid_email" toast.
class OfferArchiveEmailRecipientEditorSheet : public AppListItemEditorSheet {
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
    bool canConfirm() const;

    void submit();

private:
    void refresh() override;
    QCoro::Task<void> runDelete();

    Config config_;
    AppLabeledTextField *email_;
    bool deleting_ = false;
};

} // namespace features::settings
