#pragma once

#include "common/common_namespace.h"
#include "common/inputs/show_app_enum_picker.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace common {

// A form field for one choice out of a closed list: the label above, the current choice in a
// pressable box with a chevron. Pressing it (or Enter) opens the picker; a choice reports
// through `onChanged`. The field shows whatever value the caller passes.
class AppEnumPickerField : public QWidget {
    Q_OBJECT

public:
    AppEnumPickerField(const QString &label, QList<QVariant> options, QVariant value,
                       AppEnumLabel labelOf, AppEnumChoice onChanged, QWidget *parent = nullptr);

    void setValue(const QVariant &value);
    const QVariant &value() const { return value_; }
    QAbstractButton *box() const { return box_; }
    QString displayedText() const;

    QFuture<void> openPicker();

private:
    QString label_;
    QList<QVariant> options_;
    QVariant value_;
    AppEnumLabel labelOf_;
    AppEnumChoice onChanged_;
    QLabel *labelWidget_;
    QAbstractButton *box_;
};

} // namespace common
