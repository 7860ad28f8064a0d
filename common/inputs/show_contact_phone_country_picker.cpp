#include "common/common_namespace.h"
#include "common/inputs/show_contact_phone_country_picker.h"

#include "common/inputs/contact_phone_country_picker_body.h"
#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"

#include <QApplication>
#include <QVBoxLayout>

namespace common {

QFuture<void> showContactPhoneCountryPicker(QWidget *context,
                                            std::function<void(const QString &)> onChosen,
                                            const QString &selectedCountry)
{
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(
        context,
        [=](QWidget *) -> QWidget * {
            auto *body = new ContactPhoneCountryPickerBody(selectedCountry, onChosen);
            auto *padded = new QWidget;
            auto *layout = new QVBoxLayout(padded);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->addWidget(body);
            auto *scroll = new AppSheetShrinkWrapScroll(padded, std::nullopt);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->viewport()->setAutoFillBackground(false);
            padded->setAutoFillBackground(false);
            scroll->setObjectName(QStringLiteral("contactPhoneCountryScroll"));
            return new AppAdaptiveSheetBodyChrome(scroll);
        },
        0.92);
    return closed.then(qApp, [](const QVariant &) {});
}

} // namespace common
