#include "features/auth/widgets/auth_loading_primary_button.h"
#include "features/features_namespace.h"

#include "common/widgets/app_circular_progress.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>

namespace features::auth {

namespace {

constexpr int kSpinnerSize = 16;
constexpr qreal kSpinnerGap = 8;

// The button's own label font, to place the spinner where the kit would put a leading icon.
QFont buttonLabelFont()
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return f;
}

} // namespace

AuthLoadingPrimaryButton::AuthLoadingPrimaryButton(bool loading, const QString &labelKey,
                                                   std::function<void()> action,
                                                   bool autofocus, QWidget *parent)
    : AppPrimaryButtonExpanded(nullptr, LabelTranslation::translate(labelKey), autofocus, parent)
    , labelKey_(labelKey)
    , action_(std::move(action))
    , loading_(loading)
    , spinner_(new AppCircularProgress(kSpinnerSize, QColor(), this))
{
    setFixedHeight(44);
    VyrelThemeScope::followTheme(
        spinner_, [this] { spinner_->setColor(VyrelThemeScope::current().colors.primaryForeground); });
    VyrelThemeScope::followLanguage(this, [this] { applyState(); });
}

void AuthLoadingPrimaryButton::setLoadingState(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    applyState();
}

void AuthLoadingPrimaryButton::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    applyState();
}

void AuthLoadingPrimaryButton::applyState()
{
    // A blank glyph as the leading icon keeps room for the spinner in the kit's own layout of
    // icon, gap and label, so the pair stays centred like any other button content.
    setLeadingIcon(loading_ ? std::optional<AppIconData>(AppIconData::builtin(U' '))
                            : std::nullopt,
                   kSpinnerSize);
    setText(LabelTranslation::translate(loading_ ? QStringLiteral("please_wait") : labelKey_));
    setOnPressed(loading_ ? std::function<void()>() : action_);
    spinner_->setVisible(loading_);
    placeSpinner();
}

void AuthLoadingPrimaryButton::resizeEvent(QResizeEvent *event)
{
    AppPrimaryButtonExpanded::resizeEvent(event);
    placeSpinner();
}

void AuthLoadingPrimaryButton::placeSpinner()
{
    const QFontMetricsF fm(buttonLabelFont());
    const qreal content = qMin(fm.horizontalAdvance(text()) + kSpinnerSize + kSpinnerGap,
                               width() - 2 * horizontalInset());
    const qreal x = width() / 2.0 - content / 2;
    spinner_->move(qRound(x), (height() - kSpinnerSize) / 2);
}

} // namespace features::auth
