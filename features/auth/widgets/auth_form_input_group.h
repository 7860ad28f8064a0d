#pragma once

#include "features/auth/widgets/auth_form_input_field_spec.h"

#include <QList>
#include <QWidget>

#include <vector>

class AppLabeledTextField;

// The labelled inputs of an auth form, one per field description, in order, 8 px apart.
class AuthFormInputGroup : public QWidget {
    Q_OBJECT

public:
    AuthFormInputGroup(bool dark, std::vector<AuthFormInputFieldSpec> specs,
                       QWidget *parent = nullptr);

    const QList<AppLabeledTextField *> &fields() const { return fields_; }
    // Whether the inputs form one autofill group (at least one field carries a hint).
    bool isAutofillGroup() const { return autofillGroup_; }

private:
    QList<AppLabeledTextField *> fields_;
    bool autofillGroup_ = false;
};
