/*
 * Presets the shared list search field for offers: a helper gathers the fixed settings and the
 * caller's text and callbacks into one options value, which the base class receives when it is
 * constructed.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offers_list_search_field.h"

#include "common/widgets/app_vyrel_compact_control_style.h"

namespace features::offers {

namespace {

// A separate function because the base needs complete options in the initializer list, before the
// constructor body runs. The callbacks are moved through, not copied.
ListSearchField::Options optionsFor(const QString &text, std::function<void(const QString &)> onChanged,
                                    std::function<void()> onCleared)
{
    ListSearchField::Options options;
    options.text = text;
    options.hintKey = QStringLiteral("offers_search_hint");
    options.onChanged = std::move(onChanged);
    options.onCleared = std::move(onCleared);
    // Four less than the toolbar control height, so a height of 40 would give 36, and the field
    // follows changes to the shared value.
    options.height = appVyrelToolbarControlHeight() - 4;
    options.capitalization = AppTextCapitalization::sentences;
    options.autofocus = false;
    return options;
}

} // namespace

OffersListSearchField::OffersListSearchField(const QString &text,
                                             std::function<void(const QString &)> onChanged,
                                             std::function<void()> onCleared, QWidget *parent)
    : ListSearchField(optionsFor(text, std::move(onChanged), std::move(onCleared)), parent)
{
    setObjectName(QStringLiteral("offersSearchField"));
}

} // namespace features::offers
