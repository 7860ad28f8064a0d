/*
 * Builds a heading row with a refresh button above a borderless card that holds the caller's rows
 * and an optional caption. All of it happens in the constructor and the shell has no setter, so a
 * changed list of rows or a new caption calls for a new shell.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/exchange_rates_card_shell.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/dashboard/dashboard_section_header.h"
#include "features/settings/widgets/settings_exchange_rates_refresh_button.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace features::settings {

ExchangeRatesCardShell::ExchangeRatesCardShell(bool refreshing, std::function<void()> onRefresh,
                                               const QString &caption, const QList<QWidget *> &rows, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exchangeRatesCardShell"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 0, 0);
    headerRow->setSpacing(8);
    DashboardSectionHeader::Options title;
    title.titleKey = QStringLiteral("exchange_rates_title");
    title.insets = QMargins(0, 0, 0, 0);
    // The stretch of 1 gives the title the spare width and so pushes the button, with its stretch
    // of 0, to the far end.
    headerRow->addWidget(new DashboardSectionHeader(title), 1, Qt::AlignBottom);
    refresh_ = new SettingsExchangeRatesRefreshButton(refreshing, std::move(onRefresh));
    headerRow->addWidget(refresh_, 0, Qt::AlignBottom);
    column->addWidget(header);

    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    // Adding a row to the layout makes it a child of content, so the caller gives up ownership of
    // the widgets in the list.
    for (QWidget *row : rows)
        contentColumn->addWidget(row);
    if (!caption.isEmpty()) {
        // Comes on top of the column's spacing of 8, so the caption sits 12 px under the last row.
        contentColumn->addSpacing(4);
        caption_ = new QLabel(caption);
        caption_->setObjectName(QStringLiteral("exchangeRatesCaption"));
        caption_->setWordWrap(true);
        caption_->setFont(VyrelThemeScope::current().typography.small().font());
        VyrelThemeScope::colorLabel(caption_, &VyrelColorScheme::mutedForeground);
        contentColumn->addWidget(caption_);
    }
    column->addWidget(new DashboardListCard(content, {}, QMargins(16, 12, 16, 12), std::nullopt, /*withBorder*/ false));
}

} // namespace features::settings
