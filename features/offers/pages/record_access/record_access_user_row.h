#pragma once

#include "features/features_namespace.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace features::offers {

class RecordAccessRevokeButton;

// One person on the access list: the name on one line over the role label in smaller type, and
// for a granted user the remove control at the end.
class RecordAccessUserRow : public QWidget {
    Q_OBJECT

public:
    // Without `onRevoke` the row has no remove control (the creator's row).
    RecordAccessUserRow(QString userId, QString name, QString roleLabelKey, std::function<void()> onRevoke = {},
                        QWidget *parent = nullptr);

    const QString &userId() const { return userId_; }
    const QString &name() const { return name_; }
    QString roleLabel() const;
    RecordAccessRevokeButton *revokeButton() const { return revoke_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF textBox() const;

    QString userId_;
    QString name_;
    QString roleLabelKey_;
    RecordAccessRevokeButton *revoke_ = nullptr;
};

} // namespace features::offers
