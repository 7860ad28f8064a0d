#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::settings {

// A warning inside a settings card: the warning icon and a wrapped text in the alert colours.
class SettingsWarningBanner : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWarningBanner(const QString &textKey, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *text_;
};

} // namespace features::settings
