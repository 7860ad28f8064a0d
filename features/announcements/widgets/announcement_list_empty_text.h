#pragma once

#include "features/features_namespace.h"

#include <QLabel>

namespace features::announcements {

// The centred secondary line of an empty announcement list or an unavailable announcement.
class AnnouncementListEmptyText : public QLabel {
    Q_OBJECT

public:
    explicit AnnouncementListEmptyText(const QString &key, QWidget *parent = nullptr);

    const QString &key() const { return key_; }

private:
    QString key_;
};

} // namespace features::announcements
