#include "common/widgets/app_loading_destructive_secondary_button.h"

AppLoadingDestructiveSecondaryButton::AppLoadingDestructiveSecondaryButton(
    bool loading, bool dark, std::function<void()> onPressed, const QString &text,
    std::optional<AppIconData> icon, QWidget *parent)
    : AppDestructiveSecondaryButton(nullptr, text, icon, parent)
    , dark_(dark)
    , action_(std::move(onPressed))
    , icon_(std::move(icon))
{
    setLoadingState(loading);
}

void AppLoadingDestructiveSecondaryButton::setLoadingState(bool loading)
{
    setOnPressed(action_ && !loading ? action_ : std::function<void()>());
    setLeadingIcon(loading ? std::nullopt : icon_, 18);
    setLoading(loading, QColor::fromRgba(dark_ ? 0xFFFF453A : 0xFFF04438));
}
