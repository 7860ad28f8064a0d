#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QAbstractButton;

namespace common { class AppLabeledTextField; }

namespace features::settings {

// The support address of this installation, read-only, with a button that copies it.
class AboutPageContactEmailField : public QWidget {
    Q_OBJECT

public:
    explicit AboutPageContactEmailField(QWidget *parent = nullptr);

    common::AppLabeledTextField *field() const { return field_; }
    QAbstractButton *copyButton() const { return copy_; }
    void copy();

private:
    common::AppLabeledTextField *field_;
    QAbstractButton *copy_;
};

} // namespace features::settings
