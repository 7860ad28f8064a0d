#pragma once

#include "core/models/payment_type_config.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class ParametersController;
class ParametersReorderableList;

// The firm's payment types in their order: each row opens its editor, a drag handle moves it,
// and the button below adds one. Every change writes the whole list at once; the rows show a
// change only after the write went through.
class ParametersPaymentTypesPage : public QWidget {
    Q_OBJECT

public:
    explicit ParametersPaymentTypesPage(QWidget *parent = nullptr);
    ~ParametersPaymentTypesPage() override;

    // Pushes the page, for managers and the root user only.
    static QCoro::Task<void> open(QWidget *context);

    ParametersController &controller() const { return *controller_; }
    ParametersReorderableList *list() const { return list_; }

    // The user's actions, as the rows and buttons run them.
    void addPaymentType();
    void editPaymentType(int index);
    // Writes `types`; true when it went through and the rows show it. A refusal is shown as an
    // alert and changes nothing.
    QCoro::Task<bool> writePaymentTypes(QList<PaymentTypeConfig> types);
    QCoro::Task<void> reorderPaymentTypes(int oldIndex, int newIndex);

private:
    void rebuildList();

    std::shared_ptr<ParametersController> controller_;
    SettingsSingleColumnPageBody *body_;
    QWidget *listHost_ = nullptr;
    ParametersReorderableList *list_ = nullptr;
};

} // namespace features::parameters
