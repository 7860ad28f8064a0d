#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace common {
class AppLoadingPrimaryButton;
class AppSecondaryButton;
class VyrelItemGroup;
} // namespace common

namespace features::offers {

class RecordAccessSheetSession;
class RecordAccessUserRow;

// The access sheet's main body: the title, the creator and the granted users (or the empty text),
// and the add, save and cancel actions. It draws the session and leaves the actions to the sheet.
class RecordAccessManageBody : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onSave;
        std::function<void()> onCancel;
        std::function<void(QString userId, QString name)> onRevoke;
    };

    RecordAccessManageBody(RecordAccessSheetSession *session, Actions actions, QWidget *parent = nullptr);

    // Reads the session anew.
    void refresh();

    QList<RecordAccessUserRow *> rows() const;
    AppSecondaryButton *addButton() const { return add_; }
    AppLoadingPrimaryButton *saveButton() const { return save_; }
    AppSecondaryButton *cancelButton() const { return cancel_; }
    bool showsEmptyText() const;
    bool showsProgress() const;

private:
    RecordAccessSheetSession *session_;
    Actions actions_;
    QWidget *progress_ = nullptr;
    VyrelItemGroup *group_ = nullptr;
    QLabel *empty_ = nullptr;
    AppSecondaryButton *add_ = nullptr;
    AppLoadingPrimaryButton *save_ = nullptr;
    AppSecondaryButton *cancel_ = nullptr;
    // What the rows show now: (id, role) pairs, so a refresh that changes nothing keeps them.
    QStringList shownRows_;
};

} // namespace features::offers
