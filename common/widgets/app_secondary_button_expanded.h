#pragma once

#include "common/widgets/app_secondary_button.h"

class AppSecondaryButtonExpanded : public AppSecondaryButton {
    Q_OBJECT

public:
    AppSecondaryButtonExpanded(std::function<void()> onPressed, const QString &text,
                               qreal height = 44, QWidget *parent = nullptr);
};
