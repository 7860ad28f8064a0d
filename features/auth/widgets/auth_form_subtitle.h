#pragma once

#include <QLabel>

// A centred line of explanation under an auth form's title, in the secondary text colour.
class AuthFormSubtitle : public QLabel {
    Q_OBJECT

public:
    AuthFormSubtitle(const QString &textKey, bool dark, QWidget *parent = nullptr);
};
