#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace common {
class AppLabeledTextField;
class AppWrapLayout;
class VyrelButton;
}

namespace features::assembly_plan {

// A closed day's note: seven usual reasons as small buttons above the text field. A reason's
// button stands out while the note reads exactly as that reason; pressing it writes the reason,
// in the current language, into the note.
class AssemblyPlanDayBlockNoteField : public QWidget {
    Q_OBJECT

public:
    AssemblyPlanDayBlockNoteField(const QString &note, const QString &label, std::function<void(const QString &)> onChanged,
                                  QWidget *parent = nullptr);

    static const QStringList &presetKeys();

    QString note() const;
    AppLabeledTextField *field() const { return field_; }
    // The preset buttons in their order; a highlighted one is of the primary variant.
    QList<VyrelButton *> presetButtons() const { return buttons_; }

private:
    void choosePreset(const QString &key);
    void rebuildPresets();
    void edited();

    std::function<void(const QString &)> onChanged_;
    AppLabeledTextField *field_ = nullptr;
    QWidget *presets_ = nullptr;
    AppWrapLayout *presetLayout_ = nullptr;
    QList<VyrelButton *> buttons_;
    QString highlighted_;
};

} // namespace features::assembly_plan
