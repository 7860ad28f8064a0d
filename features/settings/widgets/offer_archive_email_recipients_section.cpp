/*
 * Shows a list of strings as tappable rows, with a card for the empty list above them and an add
 * button below. The constructor builds the fixed parts and leaves the host of the rows empty, so
 * setRecipients() has to be called to fill it; a changed list replaces the whole group of rows. A
 * tap goes out through onEdit_ as the row's index, so the caller has to look the address up in the
 * same list it passed in.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/offer_archive_email_recipients_section.h"

#include "common/dashboard/dashboard_section_header.h"
#include "common/dashboard/dashboard_list_card.h"
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr char32_t kMailGlyph = 0xE0BE;
constexpr char32_t kAddGlyph = 0xE145;
} // namespace

OfferArchiveEmailRecipientsSection::OfferArchiveEmailRecipientsSection(std::function<void(int)> onEdit,
                                                                       std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent)
    , onEdit_(std::move(onEdit))
{
    setObjectName(QStringLiteral("archiveEmailRecipients"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DashboardSectionHeader::Options header;
    header.titleKey = QStringLiteral("offer_archive_email_recipients_section");
    column->addWidget(new DashboardSectionHeader(header));

    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("archiveEmailNoRecipients"));
    empty_->setWordWrap(true);
    VyrelThemeScope::translateLabel(empty_, QStringLiteral("offer_archive_email_no_recipients"));
    VyrelThemeScope::colorLabel(empty_, &VyrelColorScheme::mutedForeground);
    auto *emptyCard = new DashboardListCard(empty_, {}, QMargins(16, 14, 16, 14));
    emptyCard->setObjectName(QStringLiteral("archiveEmailNoRecipientsCard"));
    column->addWidget(emptyCard);

    auto *rowsHost = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsHost);
    column->addSpacing(10);

    add_ = new AppSecondaryButton(std::move(onAdd), LabelTranslation::translate(QStringLiteral("offer_archive_email_add_recipient")),
                                  AppIconData::duziva(kAddGlyph), false, true);
    add_->setObjectName(QStringLiteral("archiveEmailAddRecipient"));
    VyrelThemeScope::followLanguage(add_, [this] {
        add_->setText(LabelTranslation::translate(QStringLiteral("offer_archive_email_add_recipient")));
    });
    column->addWidget(add_);
}

void OfferArchiveEmailRecipientsSection::setRecipients(const QStringList &recipients, bool canAdd)
{
    // Comes before the early return because canAdd may change while the list stays the same.
    add_->setEnabled(canAdd);
    // shown_ is an optional so that a first call with an empty list isn't taken for a repeat: it
    // holds no value yet, so the call runs on and sets the visibility of the empty state.
    if (shown_ && *shown_ == recipients)
        return;
    shown_ = recipients;
    // Null on the first call, which delete accepts. rows_ is cleared along with the group so that
    // rows() doesn't hand out rows of the previous list.
    delete group_;
    group_ = nullptr;
    rows_.clear();
    for (int i = 0; i < recipients.size(); ++i) {
        // The index is captured by value, so each row keeps its own: with two recipients the rows
        // report 0 and 1.
        auto *row = new AppShortcutLink(AppIconData::duziva(kMailGlyph), recipients.at(i), [this, i] {
            if (onEdit_)
                onEdit_(i);
        });
        row->setObjectName(QStringLiteral("archiveEmailRecipientRow_%1").arg(i));
        rows_ << row;
    }
    if (!rows_.isEmpty()) {
        group_ = new AppShortcutGroup(rows_, true);
        rowsLayout_->addWidget(group_);
    }
    empty_->parentWidget()->setVisible(recipients.isEmpty());
}

} // namespace features::settings
