#pragma once

#include "features/features_namespace.h"
#include "ui/navigation/app_page_route.h"

#include <QString>

namespace features::auth {

// The route of the e-mail verification page. A back request never leaves it: the account stays
// signed in and waiting there until it is verified or signed out.
class VerifyEmailRoute : public AppPageRoute {
    Q_OBJECT

public:
    explicit VerifyEmailRoute(QString email, QObject *parent = nullptr);

    bool barrierDismissible() const override { return false; }
};

} // namespace features::auth
