#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::announcements {

// One label-and-value row of the announcement detail: the label in a fixed column, the value
// beside it.
class AnnouncementDetailMetaRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLabelWidth = 120;

    AnnouncementDetailMetaRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString labelText() const;
    QString valueText() const;

private:
    QLabel *label_;
    QLabel *value_;
};

} // namespace features::announcements
