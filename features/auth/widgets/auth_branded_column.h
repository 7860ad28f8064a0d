#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QVBoxLayout;

namespace features::auth {

// The column of a signed-out page: at most the form card's width, headed by the brand logo and
// the product name; the page adds its card and what follows below them.
class AuthBrandedColumn : public QWidget {
    Q_OBJECT

public:
    explicit AuthBrandedColumn(QWidget *parent = nullptr);

    QVBoxLayout *items() const { return items_; }

private:
    QVBoxLayout *items_;
};

} // namespace features::auth
