#pragma once

#include "common/common_namespace.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace common {

class AppFormState;
class AppLoadingPrimaryButton;
class AppShake;

// How a settings form ends and saves: the full-width save button, the fields' validation with the
// shake on a failure, the busy state that holds back navigation while a save runs, and the save
// itself. A form that needs neither an access check nor a load (the user form) derives from this;
// a gated page that loads its record from SettingsFormPage.
class SettingsForm : public QWidget {
    Q_OBJECT

public:
    ~SettingsForm() override;

    bool isSaving() const { return saving_; }
    AppLoadingPrimaryButton *saveButton() const { return save_; }

    // What a save's write reports: whether the record was stored, and the message shown for it
    // (the confirmation when stored; the refusal when not, none for a silent one).
    struct SaveOutcome {
        bool saved = true;
        QString messageKey;
    };
    // The outcome of a write that either stores the record or fails.
    static QCoro::Task<SaveOutcome> storedAs(QCoro::Task<void> write, QString savedKey);

protected:
    explicit SettingsForm(QWidget *parent = nullptr);

    virtual bool canSave() const = 0;
    // Brings the form's own widgets up to date; the save button is already.
    virtual void refreshSections() {}

    // Adds the save button to `column`; pressing it calls `onPressed`.
    AppLoadingPrimaryButton *addSaveButton(QVBoxLayout *column, const QString &objectName, std::function<void()> onPressed);
    // Validates the fields of `form` and shakes it when they fail; returns the widget that shows the form.
    AppShake *attachForm(QWidget *form);
    void refresh();
    // The form's fields are valid and no save runs: the caller may save.
    bool beginSave();
    // Shows the busy state for one frame, then runs `write`. A failure is presented and a refusal
    // shown, both keeping what was typed; a stored record runs `onSaved`, shows its message and
    // closes the page. A write that is itself a coroutine is a named function, not a lambda:
    // the compiler we ship with mishandles a coroutine lambda's captures here.
    QCoro::Task<void> runSave(std::function<QCoro::Task<SaveOutcome>()> write, std::function<void()> onSaved = {});

    bool saving_ = false;

private:
    std::unique_ptr<AppFormState> formState_;
    AppShake *shake_ = nullptr;
    AppLoadingPrimaryButton *save_ = nullptr;
};

} // namespace common
