/*
 * Wraps the country list in an adaptive sheet and returns a future that tells only when the sheet
 * has closed.
 */
#include "common/common_namespace.h"
#include "common/inputs/show_contact_phone_country_picker.h"

#include "common/inputs/contact_phone_country_picker_body.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"

#include <QApplication>

namespace common {

QFuture<void> showContactPhoneCountryPicker(QWidget *context,
                                            std::function<void(const QString &)> onChosen,
                                            const QString &selectedCountry)
{
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(
        context,
        [=](QWidget *) -> QWidget * {
            auto *body = new ContactPhoneCountryPickerBody(selectedCountry, onChosen);
            AppShrinkWrappedSheetBodyOptions wrap;
            wrap.scrollObjectName = QStringLiteral("contactPhoneCountryScroll");
            wrap.padInsideScroll = true;
            return appShrinkWrappedSheetBody(body, wrap);
        },
        0.92);
    // The sheet's result is dropped, since the body has already called onChosen before popping the
    // route. The empty continuation only turns the future into one without a value.
    return closed.then(qApp, [](const QVariant &) {});
}

} // namespace common
