#pragma once

#include "features/features_namespace.h"

#include <QLabel>

#include <optional>

namespace features::auth {

// The running version under the sign-in form; empty until the version has been read.
class LoginVersionLabel : public QLabel {
    Q_OBJECT

public:
    explicit LoginVersionLabel(QWidget *parent = nullptr);

    const std::optional<QString> &version() const { return version_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void requestVersion();

    std::optional<QString> version_;
    bool requested_ = false;
};

} // namespace features::auth
