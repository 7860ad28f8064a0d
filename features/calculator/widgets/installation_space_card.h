#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::calculator {

// How much floor space and head room the configured tank needs to be installed.
class InstallationSpaceCard : public QWidget {
    Q_OBJECT

public:
    explicit InstallationSpaceCard(QWidget *parent = nullptr);

    // Tests: the three figures as shown (length, width, height).
    QStringList shownValues() const;

private:
    void refresh();

    class Body;
    Body *body_;
};

} // namespace features::calculator
