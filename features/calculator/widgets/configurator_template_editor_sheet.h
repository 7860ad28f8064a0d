#pragma once

#include "features/calculator/models/configurator_template.h"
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
} // namespace common

namespace features::calculator {

class ConfiguratorTemplateGeometrySummary;

// The form that names a template before it is saved. The geometry is the one it was opened
// with; only the description is typed. Saving keeps the sheet open on a refusal (with a dialog
// that says why) and closes it with true once the template is stored.
class ConfiguratorTemplateEditorSheet : public QWidget {
    Q_OBJECT

public:
    using SubmitAction = std::function<QCoro::Task<void>(ConfiguratorTemplate)>;
    struct Config {
        ConfiguratorTemplate configuratorTemplate;
        QString title;
        QString submitLabel;
        SubmitAction submitAction;
    };

    explicit ConfiguratorTemplateEditorSheet(Config config, QWidget *parent = nullptr);

    static QFuture<QVariant> show(QWidget *context, Config config);

    // The template the form would save, or none while the input cannot be one.
    std::optional<ConfiguratorTemplate> draft() const;
    bool hasChanges() const;
    bool isSaving() const { return saving_; }

    AppLabeledTextField *descriptionField() const { return description_; }
    AppLoadingPrimaryButton *submitButton() const { return submit_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }

private:
    QCoro::Task<void> submit();
    void setSaving(bool saving);
    void refresh();

    Config config_;
    QString descriptionText_;
    QString aFullText_;
    QString bFullText_;
    QString hFullText_;
    bool aHalf_;
    bool bHalf_;
    bool hHalf_;
    bool saving_ = false;

    ConfiguratorTemplateGeometrySummary *summary_;
    AppLabeledTextField *description_;
    AppLoadingPrimaryButton *submit_;
    AppSecondaryButton *cancel_;
};

} // namespace features::calculator
