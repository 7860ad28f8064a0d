#pragma once

#include "core/models/payment_type_config.h"
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_list_editor_page.h"

#include <QCoroTask>

namespace features::parameters {

// The firm's payment types in their order: each row opens its editor, a drag handle moves it,
// and the button below adds one. Every change writes the whole list at once; the rows show a
// change only after the write went through.
class ParametersPaymentTypesPage : public ParametersListEditorPage {
    Q_OBJECT

public:
    explicit ParametersPaymentTypesPage(QWidget *parent = nullptr);
    ~ParametersPaymentTypesPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    // The user's actions, as the rows and buttons run them.
    void addPaymentType();
    void editPaymentType(int index);
    // Writes `types`; true when it went through and the rows show it. A refusal is shown as an
    // alert and changes nothing.
    QCoro::Task<bool> writePaymentTypes(QList<PaymentTypeConfig> types);
    QCoro::Task<void> reorderPaymentTypes(int oldIndex, int newIndex);

private:
    void rebuildList() override;
};

} // namespace features::parameters
