#pragma once

#include "features/features_namespace.h"
#include "ui/scaffold/app_nested_page_header.h"

namespace features::auth {

// The header of the pushed auth pages: the translated title, no actions, the back action when
// asked for (it pops the page unless the page brings its own).
class AuthSubPageAppBar : public AppNestedPageHeader {
    Q_OBJECT

public:
    explicit AuthSubPageAppBar(const QString &titleKey, bool showBack = true,
                      std::function<void()> onBack = nullptr, QWidget *parent = nullptr);
};

} // namespace features::auth
