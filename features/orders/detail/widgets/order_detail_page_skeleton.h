#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::orders {

// The shimmering outlines the accounting, revision and work-order screens show in the shape of
// their content while they load. Every block of one outline shimmers together; nothing in them
// can be pressed.
class OrderAccountingDetailPageSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit OrderAccountingDetailPageSkeleton(QWidget *parent = nullptr);
};

class OrderRevisionDetailPageSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit OrderRevisionDetailPageSkeleton(QWidget *parent = nullptr);
};

class OrderWorkOrderDetailPageSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit OrderWorkOrderDetailPageSkeleton(QWidget *parent = nullptr);
};

} // namespace features::orders
