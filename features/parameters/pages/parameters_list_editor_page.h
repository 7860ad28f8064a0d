#pragma once

#include "features/features_namespace.h"

#include "core/models/organization_settings_save_result.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace common { class SettingsSingleColumnPageBody; }

namespace features::parameters {

class ParametersController;
class ParametersDragHandle;
class ParametersReorderableList;

// The frame of a pricing list that is written whole at every change (payment types, production
// stages): the header, the rights gate, and one card with the rows and the add button below.
class ParametersListEditorPage : public QWidget {
    Q_OBJECT

public:
    ~ParametersListEditorPage() override;

    ParametersController &controller() const { return *controller_; }
    ParametersReorderableList *list() const { return list_; }

protected:
    struct Texts {
        QString objectName;
        QString titleKey;
        QString addKey;
        QString addObjectName;
    };
    ParametersListEditorPage(const Texts &texts, std::function<void()> onAdd, QWidget *parent);

    // Shows the rows and keeps them in the user's notation; nothing on a page refused to its user.
    void showRows();
    virtual void rebuildList() = 0;

    void clearRows();
    void showEmptyText(const QString &key, const QString &objectName);
    // Starts the rows; a drag ends in `onMoved` (old index, new index).
    void beginRows(std::function<void(int, int)> onMoved);
    // One row: its content opens it, the handle drags it, a divider follows unless it is the last.
    void addRow(QWidget *content, ParametersDragHandle *handle, std::function<void()> onOpen, bool last);

    // Writes the whole list through `save` once the user's rights are read again: a refusal or a
    // failed write is shown and answers false; a stored list is shown again and answers true.
    using ListWrite = std::function<QCoro::Task<OrganizationSettingsSaveResult>(ParametersController &)>;
    QCoro::Task<bool> writeList(ListWrite save);

    std::shared_ptr<ParametersController> controller_;

private:
    SettingsSingleColumnPageBody *body_;
    QWidget *listHost_ = nullptr;
    ParametersReorderableList *list_ = nullptr;
};

} // namespace features::parameters
