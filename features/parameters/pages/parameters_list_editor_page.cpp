/*
 * Provides what the list pages share: a card with rows above an add button, and a guarded way to
 * store a change. showRows() runs the derived page's rebuildList(), at once and again at a
 * language change. The helpers serve that method: clearRows() first, then either showEmptyText()
 * or beginRows() followed by addRow() for the entries. writeList() closes the circle by running
 * rebuildList() after a successful write.
 */
#include "features/features_namespace.h"
#include "features/parameters/pages/parameters_list_editor_page.h"

#include "common/widgets/app_list_divider.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "core/localization/label_translation.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "features/parameters/utils/parameters_save_feedback.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "features/parameters/widgets/parameters_drag_handle.h"
#include "features/parameters/widgets/parameters_reorderable_list.h"
#include "features/parameters/widgets/parameters_section_card.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "features/settings/utils/offer_settings_page_gate.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

} // namespace

ParametersListEditorPage::ParametersListEditorPage(const Texts &texts, std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_shared<ParametersController>())
{
    setObjectName(texts.objectName);
    body_ = new SettingsSingleColumnPageBody;
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    VyrelThemeScope::translateLabel(header->titleLabel(), texts.titleKey);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body_, header));
    // On a refusal listHost_ and list_ stay null. showRows() tests for that, but clearRows(),
    // showEmptyText() and beginRows() use listHost_ directly, so they may only run on a page that
    // was let through.
    if (settings::OfferSettingsPageGate::refuse(this, ParametersAccessPolicy::currentUserCanEditParameters(),
                                                QStringLiteral("parameters_manager_only")))
        return;

    listHost_ = new QWidget;
    auto *listColumn = new QVBoxLayout(listHost_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *add = new ParametersAddButton(LabelTranslation::translate(texts.addKey), std::move(onAdd), 12);
    add->setObjectName(texts.addObjectName);
    // The key is copied because `texts` is a reference that need not outlive the constructor,
    // while the callback runs at later language changes.
    const QString addKey = texts.addKey;
    VyrelThemeScope::followLanguage(add, [add, addKey] { add->button()->setText(LabelTranslation::translate(addKey)); });
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(new ParametersSectionCard({texts.titleKey, false, false}, {listHost_, add}));
    contentColumn->addStretch(1);
    body_->setContent(content);
}

ParametersListEditorPage::~ParametersListEditorPage() = default;

void ParametersListEditorPage::showRows()
{
    if (!listHost_)
        return;
    // rebuildList() is pure virtual here, so showRows() must not be called from this class's
    // constructor; a derived constructor may call it once the members its rows need are set.
    rebuildList();
    // The rows are written in the user's notation.
    VyrelThemeScope::followLanguage(listHost_, [this] { rebuildList(); });
}

void ParametersListEditorPage::clearRows()
{
    QLayout *column = listHost_->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted. It returns null
    // once the layout is empty, which ends the loop.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The list was one of the widgets just deleted, so the pointer must not outlive them. addRow()
    // needs a new beginRows() after this.
    list_ = nullptr;
}

void ParametersListEditorPage::showEmptyText(const QString &key, const QString &objectName)
{
    auto *empty = new QLabel(LabelTranslation::translate(key));
    empty->setObjectName(objectName);
    VyrelThemeScope::followTheme(empty, [empty] {
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::textHint(VyrelThemeScope::isDark()));
        empty->setPalette(palette);
    });
    listHost_->layout()->addWidget(empty);
}

void ParametersListEditorPage::beginRows(std::function<void(int, int)> onMoved)
{
    list_ = new ParametersReorderableList(std::move(onMoved));
    listHost_->layout()->addWidget(list_);
}

void ParametersListEditorPage::addRow(QWidget *content, ParametersDragHandle *handle, std::function<void()> onOpen,
                                      bool last)
{
    auto *entry = new QWidget;
    auto *entryColumn = new QVBoxLayout(entry);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    entryColumn->setSpacing(0);
    entryColumn->addWidget(new ParametersTappableListRow(std::move(onOpen), content));
    // The divider lies inside the entry, so it moves together with its row. With three rows, the
    // first two carry one and the third does not.
    if (!last)
        entryColumn->addWidget(new AppListDivider);
    list_->addRow(entry, handle);
}

QCoro::Task<bool> ParametersListEditorPage::writeList(ListWrite save)
{
    const QPointer<ParametersListEditorPage> self(this);
    // The rights are read again now: they may have been taken away while the page was open.
    if (!ParametersAccessPolicy::currentUserCanEditParameters()) {
        AppSnackBar::show(this, LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only")),
                          AppSnackBarType::alert);
        co_return false;
    }
    // This reference keeps the controller alive during the write even if the page, and with it
    // controller_, is destroyed meanwhile.
    const std::shared_ptr<ParametersController> controller = controller_;
    const OrganizationSettingsSaveResult result = co_await save(*controller);
    // With the page gone, no member may be touched and no message shown, so only the outcome of
    // the write is answered.
    if (!self)
        co_return !result.failed();
    if (const auto messageKey = ParametersSaveFeedback::failureMessage(result)) {
        AppSnackBar::show(this, *messageKey, AppSnackBarType::alert);
        co_return false;
    }
    rebuildList();
    co_return true;
}

} // namespace features::parameters
