#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

namespace common { class DashboardSectionHeader; }

namespace features::parameters {

// A group of a parameter page: its rows in a rounded card, optionally under a small caption
// (upper case, or title case when asked).
class ParametersSectionCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString titleKey;
        bool showTitle = true;
        bool titleCase = false;
    };

    ParametersSectionCard(Options options, const QList<QWidget *> &children, QWidget *parent = nullptr);

    // No value when the card has no caption.
    DashboardSectionHeader *header() const { return header_; }
    QWidget *card() const { return card_; }

private:
    DashboardSectionHeader *header_ = nullptr;
    QWidget *card_;
};

} // namespace features::parameters
