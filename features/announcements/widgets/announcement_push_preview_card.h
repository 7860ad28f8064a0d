#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace common { class AppElidedLabel; }

namespace features::announcements {

// How the announcement will look as a notification: the application's name, the title and the
// sender's line, with placeholders while the form is empty.
class AnnouncementPushPreviewCard : public QWidget {
    Q_OBJECT

public:
    explicit AnnouncementPushPreviewCard(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &body, const QString &senderDisplayName);
    QString titleText() const;
    QString bodyText() const;

private:
    void relabel();

    QString title_;
    QString body_;
    QString sender_;
    QLabel *caption_;
    QLabel *appName_;
    common::AppElidedLabel *titleLabel_;
    QLabel *bodyLabel_;
};

} // namespace features::announcements
