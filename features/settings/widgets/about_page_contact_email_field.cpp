/*
 * Shows the configured support address in a read-only field under a translated caption, with a
 * painted button as the field's suffix. Pressing the button runs copy(), which puts the field's
 * text on the clipboard and confirms it with a snack bar. The address is read once while the
 * widget is built, so a later change to the installation settings isn't picked up.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/about_page_contact_email_field.h"

#include "core/utils/installation_settings.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_snack_bar.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr char32_t kCopyGlyph = 0xE513;

// Needs no Q_OBJECT, since it declares no signals or slots and relies on the clicked signal of
// QAbstractButton. That base class draws nothing itself, so paintEvent has to be supplied.
class CopyButton : public QAbstractButton {
public:
    CopyButton()
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        VyrelThemeScope::followLanguage(this, [this] {
            setToolTip(LabelTranslation::translate(QStringLiteral("error_dialog_copy")));
            // The accessible name is read back from the tooltip, so the tooltip must be set first.
            // The button has no text, which leaves this name as its description for screen
            // readers.
            setAccessibleName(toolTip());
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 20-pixel icon sits in the middle of the 32-pixel button: (32 - 20) / 2 gives the
        // offset of 6. The colour is looked up at each paint, so a repaint uses the theme current
        // at that time.
        AppDuziva::paint(p, QRectF(6, 6, 20, 20), AppIconData::duziva(kCopyGlyph), 20,
                         VyrelThemeScope::current().colors.mutedForeground);
    }
};
} // namespace

AboutPageContactEmailField::AboutPageContactEmailField(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutContactEmailField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel;
    VyrelThemeScope::translateLabel(label, QStringLiteral("about_contact_label"));
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    column->addWidget(label);
    auto *copy = new CopyButton;
    copy->setObjectName(QStringLiteral("aboutContactCopy"));
    copy_ = copy;
    // The class name is needed here because the local variable copy hides the member function of
    // the same name.
    connect(copy_, &QAbstractButton::clicked, this, &AboutPageContactEmailField::copy);
    AppLabeledTextField::Options options;
    options.readOnly = true;
    // The options must be complete before the field is built from them, so the button is made
    // first.
    options.suffix = copy_;
    field_ = new AppLabeledTextField(options);
    field_->setText(core::InstallationSettings::current().supportContactEmail);
    column->addWidget(field_);
}

// Copies what the field shows, not the setting, and can also be called without a click.
void AboutPageContactEmailField::copy()
{
    QGuiApplication::clipboard()->setText(field_->text());
    AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("error_dialog_copied")), AppSnackBarType::info);
}

} // namespace features::settings
