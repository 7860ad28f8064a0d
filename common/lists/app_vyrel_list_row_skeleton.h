#pragma once

#include <QWidget>

// One row of the list skeleton: a 58 x 48 px block beside a full-width line and two short ones.
class AppVyrelListRowSkeleton : public QWidget {
    Q_OBJECT

public:
    explicit AppVyrelListRowSkeleton(QWidget *parent = nullptr);
};
