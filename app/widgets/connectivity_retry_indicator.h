#pragma once

#include <QWidget>

class AppCircularProgress;

// The small spinner shown in place of the retry button while a check runs.
class ConnectivityRetryIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ConnectivityRetryIndicator(bool isDark, QWidget *parent = nullptr);

    static QColor colorFor(bool isDark);
    void setDark(bool isDark);

private:
    AppCircularProgress *progress_;
};
