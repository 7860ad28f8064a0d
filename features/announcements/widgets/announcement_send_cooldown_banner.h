#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <chrono>

class QLabel;

namespace features::announcements {

// The countdown until the firm may send its next announcement.
class AnnouncementSendCooldownBanner : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementSendCooldownBanner(QWidget *parent = nullptr);

    void setRemaining(std::chrono::milliseconds remaining);
    QString text() const;

private:
    void relabel();

    std::chrono::milliseconds remaining_{0};
    QLabel *message_;
};

} // namespace features::announcements
