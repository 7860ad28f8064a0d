#include "features/features_namespace.h"
#include "features/parameters/widgets/settings_save_button.h"

#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>

namespace features::parameters {

namespace {

constexpr int kHeight = 44;
constexpr int kSpinnerSize = 16;
constexpr qreal kSpinnerGap = 8;

// The kit button's label font, to put the spinner where the kit would draw a leading icon.
QFont buttonLabelFont()
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return f;
}

} // namespace

SettingsSaveButton::SettingsSaveButton(std::function<void()> onSave, QWidget *parent)
    : AppPrimaryButtonExpanded(nullptr, QString(), false, parent)
    , onSave_(std::move(onSave))
    , spinner_(new AppCircularProgress(kSpinnerSize, QColor(), this))
{
    setFixedHeight(kHeight);
    VyrelThemeScope::followTheme(
        spinner_, [this] { spinner_->setColor(VyrelThemeScope::current().colors.primaryForeground); });
    VyrelThemeScope::followLanguage(this, [this] { applyState(); });
}

void SettingsSaveButton::setSaveAllowed(bool allowed)
{
    if (allowed == saveAllowed_)
        return;
    saveAllowed_ = allowed;
    applyState();
}

void SettingsSaveButton::setSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    applyState();
}

void SettingsSaveButton::applyState()
{
    // A blank leading glyph keeps room for the spinner in the kit's layout of icon, gap and label.
    setLeadingIcon(saving_ ? std::optional<AppIconData>(AppIconData::builtin(U' ')) : std::nullopt, kSpinnerSize);
    setText(LabelTranslation::translate(saving_ ? QStringLiteral("please_wait") : QStringLiteral("save")));
    setOnPressed(saveAllowed_ && !saving_ ? onSave_ : std::function<void()>());
    spinner_->setVisible(saving_);
    placeSpinner();
}

void SettingsSaveButton::resizeEvent(QResizeEvent *event)
{
    AppPrimaryButtonExpanded::resizeEvent(event);
    placeSpinner();
}

void SettingsSaveButton::placeSpinner()
{
    const QFontMetricsF fm(buttonLabelFont());
    const qreal content =
        qMin(fm.horizontalAdvance(text()) + kSpinnerSize + kSpinnerGap, width() - 2 * horizontalInset());
    spinner_->move(qRound(width() / 2.0 - content / 2), (height() - kSpinnerSize) / 2);
}

} // namespace features::parameters
