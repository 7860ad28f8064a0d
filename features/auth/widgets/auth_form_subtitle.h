#pragma once

#include "features/features_namespace.h"

#include <QLabel>

namespace features::auth {

// A centred line of explanation under an auth form's title, in the secondary text colour.
class AuthFormSubtitle : public QLabel {
    Q_OBJECT

public:
    explicit AuthFormSubtitle(const QString &textKey, QWidget *parent = nullptr);
};

} // namespace features::auth
