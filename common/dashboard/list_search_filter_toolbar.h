#pragma once

#include "common/common_namespace.h"

#include <QWidget>

class QGridLayout;

namespace common {

// The toolbar of list screens: the search box with the filter triggers, the count badge and an
// optional link. One row on a phone held sideways, two rows elsewhere.
class ListSearchFilterToolbar : public QWidget {
    Q_OBJECT

public:
    ListSearchFilterToolbar(QWidget *search, QWidget *filter, QWidget *extra = nullptr,
                            QWidget *trailingLink = nullptr, int verticalSpacing = 6,
                            QWidget *parent = nullptr);

    bool isSingleRow() const { return singleRow_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();

    QWidget *search_;
    QWidget *filter_;
    QWidget *extra_;
    QWidget *trailing_;
    int spacing_;
    bool singleRow_ = false;
    bool laidOut_ = false;
};

} // namespace common
