#pragma once

#include "features/features_namespace.h"

#include <QWidget>

class QLabel;

namespace features::auth {

// A small note under an auth form's fields: 8 px above, 16 px below.
class AuthFormFootnote : public QWidget {
    Q_OBJECT

public:
    explicit AuthFormFootnote(const QString &textKey, QWidget *parent = nullptr);

    QLabel *label() const { return label_; }

private:
    QLabel *label_;
};

} // namespace features::auth
