#pragma once

#include "features/features_namespace.h"
#include "features/offers/pages/record_access/record_access_sheet_config.h"

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QWidget>

namespace features::offers {

class RecordAccessManageBody;
class RecordAccessSheetSession;
class RecordAccessUserPickerBody;

// The content of the access sheet: one session, drawn by the manage body or the picker body as
// its mode says. Saving and revoking run here, where the snack bars and the confirmation belong.
class RecordAccessSheet : public QWidget {
    Q_OBJECT

public:
    explicit RecordAccessSheet(RecordAccessSheetConfig config, QWidget *parent = nullptr);

    RecordAccessSheetSession *session() const { return session_; }
    RecordAccessManageBody *manageBody() const { return manage_; }
    RecordAccessUserPickerBody *pickerBody() const { return picker_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    static QCoro::Task<void> save(QPointer<RecordAccessSheet> sheet);
    static QCoro::Task<void> revoke(QPointer<RecordAccessSheet> sheet, QString userId, QString name);

    RecordAccessSheetSession *session_;
    RecordAccessManageBody *manage_;
    RecordAccessUserPickerBody *picker_;
    // A list was stored and the sheet is closing: nothing in it acts any more.
    bool done_ = false;
};

// Opens the access sheet of a record over `context` (a side sheet or a bottom sheet by the
// window's shape); completes when the sheet closes. Saving calls the config's `onSaved` first.
QFuture<void> showRecordAccessSheet(RecordAccessSheetConfig config, QWidget *context);

} // namespace features::offers
