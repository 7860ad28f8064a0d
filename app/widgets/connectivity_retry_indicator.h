#pragma once

#include <QWidget>

class AppCircularProgress;

// The small spinner shown in place of the retry button while a check runs.
class ConnectivityRetryIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ConnectivityRetryIndicator(QWidget *parent = nullptr);

private:
    AppCircularProgress *progress_;
};
