#pragma once

#include "common/common_namespace.h"

#include <QFuture>
#include <QString>

#include <functional>

class QWidget;

namespace common {

// Opens the searchable country list as an adaptive sheet. A choice calls `onChosen` and closes
// the sheet; the future completes when it has closed.
QFuture<void> showContactPhoneCountryPicker(QWidget *context,
                                            std::function<void(const QString &)> onChosen,
                                            const QString &selectedCountry);

} // namespace common
