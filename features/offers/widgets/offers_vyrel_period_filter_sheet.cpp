/*
 * Builds a column of a title, one row per period and a closing button, and shows it in an adaptive
 * sheet. A tapped row goes through choose, which closes the sheet and then reports the period to
 * the callback; the closing button pops the sheet and reports nothing. The content keeps its own
 * copies of the period and the callback, so it does not depend on the button that opened it.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offers_vyrel_period_filter_sheet.h"

#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_adaptive_vyrel_sheet.h"
#include "common/widgets/sheets/app_shrink_wrapped_sheet_body.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QApplication>
#include <QVBoxLayout>

namespace features::offers {

namespace {

// A bottom sheet whose height the window does not bound still stops growing here.
constexpr qreal kUnboundedMaxHeight = 360;

} // namespace

OffersVyrelPeriodFilterSheet::OffersVyrelPeriodFilterSheet(
    OfferListPeriodFilter current, std::function<void(OfferListPeriodFilter)> onChanged, QWidget *parent)
    : QWidget(parent)
    , current_(current)
    , onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("offersPeriodFilterSheet"));
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel *title = makeVyrelLabel(LabelTranslation::translate(QStringLiteral("list_filter_sheet_title")),
                                   theme.typography.step(4).withSize(17).withWeight(600).withColor(
                                       theme.colors.foreground));
    title->setObjectName(QStringLiteral("offersPeriodFilterTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(12);
    auto *group = new VyrelItemGroup;
    group->setObjectName(QStringLiteral("offersPeriodFilterOptions"));
    // Rows follow the order of all(). The marked row is settled here once, since current_ stays as
    // it was given and any choice closes the sheet.
    for (OfferListPeriodFilter filter : OfferListPeriodFilterStorage::all()) {
        // The period is captured by value, so each row reports its own and not the loop's last
        // one.
        auto *item = new AppEnumPickerOptionItem(
            LabelTranslation::translate(QString::fromLatin1(OfferListPeriodFilterStorage::labelKey(filter))),
            QString(), filter == current_, [this, filter] { choose(filter); });
        item->setObjectName(QStringLiteral("offersPeriodOption_")
                            + OfferListPeriodFilterStorage::storageValue(filter));
        group->addRow(item);
    }
    column->addWidget(group);
    column->addSpacing(12);
    auto *done = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this); },
                                        LabelTranslation::translate(QStringLiteral("list_filter_sheet_done")),
                                        std::nullopt, false, true, 44);
    done->setObjectName(QStringLiteral("offersPeriodFilterDone"));
    column->addWidget(done);
}

void OffersVyrelPeriodFilterSheet::choose(OfferListPeriodFilter filter)
{
    // The sheet closes before the list is filtered anew, so nothing redraws under a closing sheet
    // that might already be gone.
    const bool changed = filter != current_;
    // Copied to a local because the pop may destroy this sheet and its onChanged_ with it; after
    // the pop only locals and the parameter are read.
    auto onChanged = onChanged_;
    AppNavigator::popRouteOf(this);
    // An empty std::function throws when called, so a sheet opened without a callback just closes.
    if (changed && onChanged)
        onChanged(filter);
}

QFuture<void> showOffersVyrelPeriodFilterSheet(QWidget *context, OfferListPeriodFilter current,
                                               std::function<void(OfferListPeriodFilter)> onChanged)
{
    const bool side = AppAdaptiveVyrelSheet::isSideSheet(context);
    // Captures by value, so the builder does not rely on this function's arguments still being
    // alive when it runs.
    QFuture<QVariant> closed = AppAdaptiveVyrelSheet::show(context, [=](QWidget *sheetContext) -> QWidget * {
        auto *body = new OffersVyrelPeriodFilterSheet(current, onChanged);
        body->setAutoFillBackground(false);
        return appShrinkWrappedSheetBody(
            body, appAdaptiveSheetBodyOptions(sheetContext, side, kUnboundedMaxHeight, QStringLiteral("offersPeriodFilterScroll")));
    });
    // Drops the sheet's result and keeps just the moment of closing. The continuation is tied to
    // qApp and not to `context`, because Qt cancels the returned future when the continuation's
    // context object is destroyed first.
    return closed.then(qApp, [](const QVariant &) {});
}

} // namespace features::offers
