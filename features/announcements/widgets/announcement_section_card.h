#pragma once

#include "features/features_namespace.h"

#include <QMargins>
#include <QWidget>

namespace features::announcements {

// A titled group of the announcement pages, drawn like every settings group: the small
// upper-case caption above a card that holds the content.
class AnnouncementSectionCard : public QWidget {
    Q_OBJECT

public:
    AnnouncementSectionCard(const QString &titleKey, QWidget *child, QMargins contentInsets = QMargins(16, 12, 16, 12),
                            QWidget *parent = nullptr);

    QWidget *child() const { return child_; }

private:
    QWidget *child_;
};

} // namespace features::announcements
