#pragma once

#include "common/common_namespace.h"
#include "common/inputs/app_labeled_text_field.h"

#include <QCoroTask>
#include <QFuture>
#include <QVariant>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace common {

class AppDestructiveSecondaryButton;
class AppLoadingPrimaryButton;
class AppSecondaryButton;

// The editor of one item of a settings list (a payment type, a production stage, an archive
// address): its fields in a column, confirm and cancel under them and, when an item is edited,
// delete. A subclass builds its fields, calls addActions and says in refresh() whether it may
// confirm; the base keeps the buttons in step with a running write (`submitting_`).
class AppListItemEditorSheet : public QWidget {
    Q_OBJECT

public:
    AppLoadingPrimaryButton *confirmButton() const { return confirm_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    AppDestructiveSecondaryButton *deleteButton() const { return delete_; }
    bool isSubmitting() const { return submitting_; }

    // Opens the editor `build` makes in a form sheet titled by the translation key `titleKey`.
    static QFuture<QVariant> show(QWidget *context, const QString &titleKey, std::function<AppListItemEditorSheet *()> build);

protected:
    struct Actions {
        // The buttons are named <prefix>Confirm, <prefix>Cancel and <prefix>Delete.
        QString objectNamePrefix;
        QString confirmKey;
        std::function<void()> onConfirm;
        // No delete button without it.
        std::function<void()> onDelete;
        QString deleteKey;
        // A confirm button as wide as its text and the plain cancel, for a short single-field form.
        bool compact = false;
    };

    explicit AppListItemEditorSheet(const QString &objectName, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return column_; }
    // The item's name: added to the column, `onEdited` then refresh() on every change.
    AppLabeledTextField *addNameField(AppLabeledTextField::Options options, const QString &objectName, const QString &text,
                                      std::function<void(const QString &)> onEdited = {});
    void addActions(const Actions &actions);

    virtual void refresh() = 0;
    // Confirm only when `canConfirm` and nothing runs; cancel and delete only while nothing runs.
    // `busy` is a subclass's own running work besides a write.
    void refreshActions(bool canConfirm, bool busy = false);

    // After one frame, so the busy state shows, runs `write`; a failure is presented, a stored
    // change closes the sheet, a refused one leaves it open with what was typed.
    QCoro::Task<void> submitWrite(std::function<QCoro::Task<bool>()> write);
    // Asks with the given texts, then closes the sheet and runs `onDelete`.
    QCoro::Task<void> confirmDelete(std::function<QCoro::Task<void>()> onDelete, QString actionKey, QString titleKey,
                                    QString confirmKey);

    bool submitting_ = false;

private:
    QVBoxLayout *column_;
    AppLoadingPrimaryButton *confirm_ = nullptr;
    AppSecondaryButton *cancel_ = nullptr;
    AppDestructiveSecondaryButton *delete_ = nullptr;
};

} // namespace common
