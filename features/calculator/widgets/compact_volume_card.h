#pragma once


#include <QWidget>

namespace features::calculator {

class CompactVolumeCard : public QWidget {
    Q_OBJECT

public:
    explicit CompactVolumeCard(bool showPricing, QWidget *parent = nullptr);
};

} // namespace features::calculator
