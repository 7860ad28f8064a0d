/*
 * Carries out the open and share actions of a PDF viewer and turns their failures into snack bars
 * over the given widget. Opening goes through LocalPdfFileService, sharing through the share
 * channel looked up in the engine's registry. Both catch std::exception, so such a failure ends as
 * a message to the user instead of leaving the button's handler. A successful call shows nothing
 * here.
 */
#include "common/pdf/pdf_viewer_actions.h"
#include "common/common_namespace.h"

#include "common/pdf/local_pdf_file_exception.h"
#include "common/pdf/local_pdf_file_service.h"
#include "common/pdf/share_position_origin.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_button.h"
#include "core/localization/label_translation.h"
#include "engine/channel_registry.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/share_channel.h"

#include <QDebug>

namespace common {

using core::LabelTranslation;

namespace {

void label(QWidget *button, const char *key)
{
    // A viewer without one of the buttons passes null and that button is skipped.
    if (!button)
        return;
    const QString text = LabelTranslation::translate(QString::fromLatin1(key));
    // The cast is unchecked: whatever is passed as a button must really be a VyrelButton, or the
    // call is undefined behaviour.
    static_cast<VyrelButton *>(button)->setText(text);
    button->setToolTip(text);
}

} // namespace

void PdfViewerActions::relabel(QWidget *openButton, QWidget *shareButton)
{
    label(openButton, "pdf_open_on_computer_tooltip");
    label(shareButton, "pdf_share_tooltip");
}

void PdfViewerActions::openOnComputer(QWidget *context, const QString &fileName, const QString &filePath)
{
    try {
        // Handlers are tried in order, so the missing-viewer case has to stand before
        // std::exception to keep its own message, a warning that puts the saved path in place of
        // "{file}".
        LocalPdfFileService::openOnComputer(fileName, filePath);
    } catch (const LocalPdfNoViewerException &error) {
        // The file is there; the user learns where, to open it some other way.
        qDebug().noquote() << QStringLiteral("PDF open on computer failed: ") + error.message();
        AppSnackBar::show(context,
                          LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_no_viewer"))
                              .replace(QLatin1String("{file}"), error.savedPath()),
                          AppSnackBarType::warning);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PDF open on computer failed: ") + QString::fromUtf8(error.what());
        AppSnackBar::show(context, LabelTranslation::translate(QStringLiteral("pdf_open_on_computer_error")),
                          AppSnackBarType::alert);
    }
}

void PdfViewerActions::share(QWidget *context, QWidget *shareButton, const QString &filePath, const QString &fileName)
{
    const QRect anchor = sharePositionOriginOf(shareButton);
    Q_UNUSED(anchor); // the desktop's channel saves a copy where the user chooses; no anchor needed
    // A null string means success. The test below is isNull, not isEmpty, so an exception with an
    // empty text is still reported.
    QString failure;
    try {
        const auto channel = engine::ChannelRegistry::instance().lookup<plugins::ShareChannel>(
            QString::fromLatin1(plugins::channels::kShare));
        if (channel->shareFiles({filePath}, fileName) == plugins::ShareResult::unavailable)
            failure = QStringLiteral("unavailable");
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isNull())
        AppSnackBar::show(context, LabelTranslation::translate(QStringLiteral("pdf_share_error")) + QStringLiteral(": ") + failure,
                          AppSnackBarType::alert);
}

} // namespace common
