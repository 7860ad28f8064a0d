#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace ui { class AppTabPageScaffold; }

namespace features::shell {

// The page of a tab whose screen has not been built yet: the tab page frame with the tab's
// title and an empty body.
class ShellTabPlaceholderPage : public QWidget {
    Q_OBJECT

public:
    explicit ShellTabPlaceholderPage(int tab, QWidget *parent = nullptr);

    int tab() const { return tab_; }
    AppTabPageScaffold *scaffold() const { return scaffold_; }
    void retranslate();

private:
    int tab_;
    AppTabPageScaffold *scaffold_;
};

} // namespace features::shell
