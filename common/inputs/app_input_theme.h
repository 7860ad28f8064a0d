#pragma once

#include <QColor>

// The colour of input errors, shared by the fields and by forms that print their own inline
// messages.
class AppInputTheme {
public:
    QColor errorColor = QColor::fromRgba(0xFFF04438);

    static AppInputTheme resolve(bool dark);
};
