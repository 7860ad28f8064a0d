#pragma once

#include "common/common_namespace.h"

#include <QWidget>

namespace common {

// The 1 px full-width line between rows, in the current theme's colour for it: the grouped
// lists' divider, or the border colour the settings and parameter forms separate their rows with.
class AppListDivider : public QWidget {
public:
    enum class Tone { groupedList, border };

    explicit AppListDivider(Tone tone = Tone::groupedList, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone tone_;
};

} // namespace common
