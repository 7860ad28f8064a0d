#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QAbstractButton;

namespace features::offers {

// The clear slot at the end of an amount field: 32 px wide whether empty or not, holding the
// clear button from the first character on. Outside the focus chain, so Tab goes field to field.
class PaAmountFieldSuffix : public QWidget {
    Q_OBJECT

public:
    PaAmountFieldSuffix(QLineEdit *editor, std::function<void()> onClear, QWidget *parent = nullptr);

    QAbstractButton *clearButton() const { return clear_; }

private:
    QAbstractButton *clear_;
};

} // namespace features::offers
