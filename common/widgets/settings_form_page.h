#pragma once

#include "common/common_namespace.h"
#include "common/widgets/settings_form.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class QVBoxLayout;

namespace common {

class SettingsSingleColumnPageBody;

// A settings page that edits one of the firm's records behind an access check: a nested header
// with the page's title over a single centred column, the refusal toast (and nothing read) for a
// user the gate turns away, a shimmering outline of the form while it loads, then the form with
// its save button. A subclass loads in load(), builds its sections in buildSections(), says in
// canSave() when the record may be written, and saves through beginSave() and runSave().
class SettingsFormPage : public SettingsForm {
    Q_OBJECT

public:
    struct Setup {
        QString objectName;
        QString titleKey;
        // The gate: whether the signed-in user may open the page, and the message when not.
        bool allowed = false;
        QString refusalKey;
        // One outline block per entry, top to bottom.
        QList<int> skeletonHeights;
        QString formObjectName;
        QString saveObjectName;
    };

    ~SettingsFormPage() override;

    bool isRefused() const { return refused_; }
    bool isLoading() const { return loading_; }

protected:
    explicit SettingsFormPage(Setup setup, QWidget *parent = nullptr);

    // Called at the end of the subclass's constructor, once load() can run: starts it unless the
    // gate refused.
    void startLoading();
    virtual QCoro::Task<void> load() = 0;
    // Adds the form's sections to `column`; the save button follows them.
    virtual void buildSections(QVBoxLayout *column) = 0;
    virtual void requestSave() = 0;

    // Replaces the outline with the form (built by buildSections) once the record is loaded.
    void buildForm();

    SettingsSingleColumnPageBody *body() const { return body_; }

    bool loading_ = true;

private:
    Setup setup_;
    SettingsSingleColumnPageBody *body_ = nullptr;
    bool refused_ = false;
};

} // namespace common
