/*
 * Asks for the reason behind an order revision and who bears its operational cost, then hands
 * both, with the offer numbering, to whoever opened the page. open() pushes the route and waits;
 * continueToPricing() pops it with the value built by context(). The constructor sets usable start
 * values and draws the page, while hydrateNumbering() looks up the final numbers and keeps the
 * continue button disabled until it ends. Choices and note text live in members, not in the
 * widgets, so rebuild() can replace the whole body and refresh() can fill in the parts that
 * change.
 */
#include "features/features_namespace.h"
#include "features/orders/revisions/pages/order_revision_sales_setup_page.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/app_enum_picker_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/app_primary_button.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "features/orders/store/order_revision_repository.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/while_alive.h"
#include "features/offers/services/revision_offer_root_lookup.h"
#include "features/offers/domain/revision_offer_number.h"
#include "features/orders/domain/rules/order_revision_group_resolver.h"
#include "features/orders/revisions/order_revision_detail_display.h"
#include "features/orders/revisions/order_revision_operational_cost_calculator.h"
#include "features/orders/detail/widgets/order_detail_section_card.h"
#include "ui/glass/app_view_insets.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/app_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_scroll_notifier.h"
#include "ui/theme/app_ui_layout_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroFuture>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace features::orders {

namespace {

constexpr int kSalesSetupMaxWidth = 520;

// Read anew on each call, so a rebuild after a language change formats with the new locale.
QString salesSetupLanguage()
{
    return AppSettings::instance().locale();
}

QString salesSetupText(const QString &key)
{
    return LabelTranslation::translate(key);
}

// The picker gets the reasons in this order.
const QList<OrderRevisionReason> kSalesSetupReasons{OrderRevisionReason::assemblySpace, OrderRevisionReason::siteConstraint,
                                          OrderRevisionReason::customerRequest, OrderRevisionReason::productionError,
                                          OrderRevisionReason::other};
const QList<OrderRevisionOperationalCostBearer> kSalesSetupBearers{OrderRevisionOperationalCostBearer::customer,
                                                         OrderRevisionOperationalCostBearer::manufacturer,
                                                         OrderRevisionOperationalCostBearer::thirdParty};

// The font comes from the theme current at the time of the call; a later theme change reaches it
// because rebuild() makes a new label.
QLabel *salesSetupMutedText(const QString &text, const QString &objectName)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QLabel *label = makeVyrelLabel(text, theme.typography.step(4).withSize(12).withWeight(400));
    label->setObjectName(objectName);
    label->setWordWrap(true);
    VyrelThemeScope::colorLabel(label, &VyrelColorScheme::mutedForeground);
    return label;
}

// A section title over a card whose contents sit 16 in from its edges.
QWidget *salesSetupGroupedSection(const QString &titleKey, QWidget *content, const QString &objectName)
{
    auto *padded = new QWidget;
    auto *layout = new QVBoxLayout(padded);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(content);
    return OrderDetailSectionCard::titled(titleKey, padded, objectName);
}

} // namespace

OrderRevisionSalesSetupPage::OrderRevisionSalesSetupPage(Order order, offers::Offer parentOffer, OrderRevision revision,
                                                         QWidget *parent)
    : QWidget(parent)
    , order_(std::move(order))
    , parentOffer_(std::move(parentOffer))
    , revision_(std::move(revision))
{
    // The parameters have been moved from by now, so everything below reads the members instead.
    setObjectName(QStringLiteral("orderRevisionSalesSetupPage"));
    // The cost of one order is counted once per order of the group; it is worked out once, here.
    const qsizetype groupSize = std::max<qsizetype>(1, revision_.effectiveGroupedOrderIds().size());
    // Only this order's cost is calculated and then multiplied; the other orders of the group are
    // not priced themselves. With three grouped orders and a cost of 150, the amount is 450. An
    // empty group counts as one order, so the amount does not drop to zero.
    operationalCostInclVat_ =
        OrderRevisionOperationalCostCalculator::operationalCostInclVat(order_, parentOffer_) * double(groupSize);
    // Start values, replaced together by hydrateNumbering() when its lookups succeed.
    rootOfferNumber_ = parentOffer_.offerNumber;
    offerRevisionNumber_ = revision_.revisionNumber;

    // The host stays for the life of the page; rebuild() swaps only the body inside it.
    contentHost_ = new QWidget;
    auto *hostLayout = new QVBoxLayout(contentHost_);
    hostLayout->setSpacing(0);
    auto *scroll = new InsetPaddedScrollArea(contentHost_, QMargins(16, 12, 16, 32), QStringLiteral("orderRevisionSalesSetupScroll"));
    auto *header = new AppNestedPageHeader(QString(), std::nullopt);
    header->setObjectName(QStringLiteral("orderRevisionSalesSetupHeader"));
    // The header lies outside the body that rebuild() replaces, so its title is bound by key
    // instead of being set as translated text.
    VyrelThemeScope::translateLabel(header->titleLabel(), QStringLiteral("order_revision_sales_setup_title"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(scroll, header));

    AppSettings &settings = AppSettings::instance();
    // Texts and fonts are fixed while the body is built, so a change of language or theme needs a
    // new body, not just a refresh().
    connect(&settings, &AppSettings::localeChanged, this, &OrderRevisionSalesSetupPage::rebuild);
    connect(&settings, &AppSettings::isDarkChanged, this, &OrderRevisionSalesSetupPage::rebuild);
    rebuild();
    // Started last, when the cost, the start numbers and the body are in place. The constructor
    // does not wait for it.
    DetachedTask::start(hydrateNumbering());
}

OrderRevisionSalesSetupPage::~OrderRevisionSalesSetupPage()
{
    closed_ = true;
}

ui::AppRoute *OrderRevisionSalesSetupPage::route(Order order, offers::Offer parentOffer, OrderRevision revision)
{
    // The lambda runs after this function has returned, so it holds its own copies. It passes
    // copies on to the page, which leaves the captured values intact.
    return new AppPageRoute([order, parentOffer, revision]() -> QWidget * {
        return new OrderRevisionSalesSetupPage(order, parentOffer, revision);
    });
}

// Gives nullopt when there is no context, no navigator, or the page was left without continuing.
// `context` is used only before the wait, so it need not outlive the page.
QCoro::Task<std::optional<RevisionOfferContext>> OrderRevisionSalesSetupPage::open(QWidget *context, Order order,
                                                                                   offers::Offer parentOffer,
                                                                                   OrderRevision revision)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    QFuture<QVariant> closed = navigator->push(route(std::move(order), std::move(parentOffer), std::move(revision)));
    const QVariant result = co_await closed;
    // The type is checked first because value() on a variant of another type would return a
    // default-made context, which the caller could not tell from a real answer.
    if (result.metaType() != QMetaType::fromType<RevisionOfferContext>())
        co_return std::nullopt;
    co_return result.value<RevisionOfferContext>();
}

bool OrderRevisionSalesSetupPage::isOpen() const
{
    if (closed_)
        return false;
    // A page shown without a route counts as open until closed_ is set.
    const AppRoute *route = AppRoute::of(this);
    return !route || route->isActive();
}

// ---- numbering ----------------------------------------------------------------------------------

QCoro::Task<void> OrderRevisionSalesSetupPage::hydrateNumbering()
{
    // Results are collected in locals and a failure is held back, so the page state changes in one
    // place after both lookups have ended.
    QString root;
    QList<OrderRevision> members;
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> resolving = offers::RevisionOfferRootLookup::resolveRootOfferNumber(parentOffer_);
        // Both waits are tied to this page: if it is destroyed meanwhile, the wait ends with
        // OwnerGone instead of resuming into code that uses members.
        root = co_await core::whileAlive(this, std::move(resolving));
        OrderRevisionGroupResolver group([&revisions = AppRepositoryRegistry::orderRevisionRepository()](QString orderId) {
            return revisions.getRevisionsByOrderId(std::move(orderId));
        });
        // `group` sits in the coroutine frame, so it remains valid while the task it returned is
        // awaited.
        QCoro::Task<QList<OrderRevision>> reading = group.pendingMembers(revision_);
        members = co_await core::whileAlive(this, std::move(reading));
    } catch (const core::OwnerGone &) {
        // Must leave at once: the page no longer exists, and everything after the try block
        // touches its members.
        throw;
    } catch (...) {
        // Kept for later, since throwing here would skip the lines that enable the button.
        failure = std::current_exception();
    }
    if (!isOpen())
        co_return;
    if (!failure) {
        // Both numbers are set only if both lookups succeeded. If the root is found but reading
        // the members fails, the found root is dropped too, so a looked-up root is not paired with
        // a start revision number.
        rootOfferNumber_ = root;
        offerRevisionNumber_ = OrderRevisionGroupResolver::maxRevisionNumber(members);
    }
    // A failed lookup leaves the start values in force; the button becomes usable either way.
    isHydratingNumbering_ = false;
    // Must follow the flag change, because refresh() derives the button's state from it.
    refresh();
    // Passed on only now, with the page already usable, so the failure still reaches the detached
    // task.
    if (failure)
        std::rethrow_exception(failure);
}

// ---- note ---------------------------------------------------------------------------------------

bool OrderRevisionSalesSetupPage::validateNote()
{
    // Only `other` requires a note. A note of nothing but spaces trims to empty and is refused as
    // well.
    if (reason_ != OrderRevisionReason::other)
        return true;
    if (!noteText_.trimmed().isEmpty())
        return true;
    // The key is stored, not the translated text, so noteError() gives the message in the current
    // language after a rebuild.
    noteErrorKey_ = QStringLiteral("order_revision_reason_note_required");
    refresh();
    return false;
}

void OrderRevisionSalesSetupPage::clearNoteError()
{
    // Runs on every edit of the note, so it returns early when there is no message; otherwise each
    // keystroke would refresh the page and emit rebuilt().
    if (noteErrorKey_.isEmpty())
        return;
    noteErrorKey_.clear();
    refresh();
}

std::optional<QString> OrderRevisionSalesSetupPage::noteError() const
{
    if (noteErrorKey_.isEmpty())
        return std::nullopt;
    return salesSetupText(noteErrorKey_);
}

// ---- choices ------------------------------------------------------------------------------------

void OrderRevisionSalesSetupPage::chooseReason(OrderRevisionReason reason)
{
    reason_ = reason;
    refresh();
}

void OrderRevisionSalesSetupPage::chooseBearer(OrderRevisionOperationalCostBearer bearer)
{
    bearer_ = bearer;
    refresh();
}

// A snapshot of the members at the time of the call. While numbering is pending it would carry the
// start numbers, which is why continueToPricing() waits for the lookup.
RevisionOfferContext OrderRevisionSalesSetupPage::context() const
{
    RevisionOfferContext context;
    context.order = order_;
    context.parentOffer = parentOffer_;
    context.offerRevisionNumber = offerRevisionNumber_;
    context.rootOfferNumber = rootOfferNumber_;
    context.groupedOrderIds = revision_.effectiveGroupedOrderIds();
    context.revision = revision_;
    context.reason = reason_;
    // The note goes along for every reason, though it may be empty unless the reason is `other`.
    context.reasonNote = noteText_.trimmed();
    context.operationalCostBearer = bearer_;
    context.operationalCostInclVat = operationalCostInclVat_;
    return context;
}

void OrderRevisionSalesSetupPage::continueToPricing()
{
    // The method is guarded as well as the button, since it can be called directly. Numbering is
    // tested first, so no note error appears while the lookup is still running.
    if (isHydratingNumbering_ || !validateNote())
        return;
    // When no route was popped, the page marks itself closed, so isOpen() turns false and later
    // refreshes and rebuilds do nothing.
    if (!AppNavigator::popRouteOf(this, QVariant::fromValue(context())))
        closed_ = true;
}

// The amount is shown in the parent offer's currency as it stands; nothing is converted here.
QString OrderRevisionSalesSetupPage::costText() const
{
    return core::LocaleNumberHelper::format(salesSetupLanguage(), operationalCostInclVat_, 2) + QLatin1Char(' ')
        + parentOffer_.currency;
}

QString OrderRevisionSalesSetupPage::hintText() const
{
    // The manufacturer and a third party share the internal hint; only a customer-borne cost is
    // announced as being on the offer.
    return salesSetupText(bearer_ == OrderRevisionOperationalCostBearer::customer
                          ? QStringLiteral("order_revision_operational_cost_on_offer_hint")
                          : QStringLiteral("order_revision_operational_cost_internal_hint"));
}

// ---- drawing ------------------------------------------------------------------------------------

// The parts that follow a choice, the note's message and the numbering; the note keeps its text
// and focus.
void OrderRevisionSalesSetupPage::refresh()
{
    // The labels and the button written below are created by buildBody(), so without a body there
    // is nothing valid to write to.
    if (closed_ || !body_)
        return;
    noteError_->setText(noteError().value_or(QString()));
    noteError_->setVisible(!noteErrorKey_.isEmpty());
    cost_->setText(costText());
    hint_->setText(hintText());
    continue_->setEnabled(!isHydratingNumbering_);
    // Emitted after every refresh, including those from a choice or a cleared error, not only
    // after a full rebuild.
    Q_EMIT rebuilt();
}

// A new theme or language draws every part again; the note's text stays.
void OrderRevisionSalesSetupPage::rebuild()
{
    if (closed_)
        return;
    if (body_) {
        // deleteLater() frees the old body only once control returns to the event loop, so it is
        // hidden and taken out of the layout first; otherwise both bodies could show together.
        body_->hide();
        contentHost_->layout()->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = new FormCardWidthLimiter(buildBody(), kSalesSetupMaxWidth);
    contentHost_->layout()->addWidget(body_);
    // buildBody() leaves the amount, hint, message and button state unset, so this call has to
    // follow it.
    refresh();
}

// Makes a complete new body and points note_, noteError_, cost_, hint_ and continue_ at its
// widgets. Current choices are read from the members, which is how they survive a rebuild.
QWidget *OrderRevisionSalesSetupPage::buildBody()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("orderRevisionSalesSetupBody"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *request = new OrderDetailSectionCard(
        QStringLiteral("order_revision_section_request"),
        OrderRevisionDetailDisplay::requestedConfigurationRows(revision_.requestedConfiguration, salesSetupLanguage()));
    request->setObjectName(QStringLiteral("orderRevisionSalesSetupRequest"));
    layout->addWidget(request);
    layout->addSpacing(16);

    // Why.
    auto *why = new QWidget;
    auto *whyLayout = new QVBoxLayout(why);
    whyLayout->setContentsMargins(0, 0, 0, 0);
    whyLayout->setSpacing(12);
    // The picker works on QVariant, so the enum values are wrapped here and unwrapped in its two
    // callbacks.
    QList<QVariant> reasons;
    for (OrderRevisionReason reason : kSalesSetupReasons)
        reasons << QVariant::fromValue(reason);
    auto *reasonField = new AppEnumPickerField(
        salesSetupText(QStringLiteral("order_revision_reason_label")), reasons, QVariant::fromValue(reason_),
        [](const QVariant &value) { return salesSetupText(OrderRevisionReasonStorage::labelKey(value.value<OrderRevisionReason>())); },
        [this](const QVariant &value) { chooseReason(value.value<OrderRevisionReason>()); });
    reasonField->setObjectName(QStringLiteral("orderRevisionReasonField"));
    whyLayout->addWidget(reasonField);
    note_ = new AppTextArea(AppTextArea::Options{
        .label = salesSetupText(QStringLiteral("order_revision_reason_note_label")),
        .hint = salesSetupText(QStringLiteral("order_revision_reason_note_hint")),
        .capitalization = AppTextCapitalization::sentences,
        .maxLength = 9999,
        .minLines = 3,
    });
    note_->setObjectName(QStringLiteral("orderRevisionReasonNoteField"));
    // Set before the signal is connected, so restoring the text cannot run the handler and wipe a
    // message that should survive the rebuild. noteText_ holds the text untrimmed, so it comes
    // back exactly as typed.
    note_->setText(noteText_);
    connect(note_, &AppTextArea::textChanged, this, [this](const QString &text) {
        noteText_ = text;
        clearNoteError();
    });
    // The message sits 8 under the note, and takes no room while there is none.
    auto *noteBlock = new QVBoxLayout;
    noteBlock->setContentsMargins(0, 0, 0, 0);
    noteBlock->setSpacing(0);
    noteBlock->addWidget(note_);
    // The note and its message form one nested layout with no spacing of its own; as separate
    // items they would get the 12 between them that whyLayout puts between its items.
    whyLayout->addLayout(noteBlock);
    noteError_ = new QLabel;
    noteError_->setObjectName(QStringLiteral("orderRevisionReasonNoteError"));
    noteError_->setFont(theme.typography.step(4).withSize(12).withWeight(500).font());
    noteError_->setWordWrap(true);
    VyrelThemeScope::colorLabel(noteError_, &VyrelColorScheme::error);
    // The gap belongs to the label itself, so it disappears when the label is hidden.
    noteError_->setContentsMargins(0, 8, 0, 0);
    noteError_->hide();
    noteBlock->addWidget(noteError_);
    layout->addWidget(salesSetupGroupedSection(QStringLiteral("order_revision_reason_label"), why,
                                     QStringLiteral("orderRevisionSalesSetupReason")));
    layout->addSpacing(16);

    // Who bears the cost, and how much it is.
    auto *cost = new QWidget;
    auto *costLayout = new QVBoxLayout(cost);
    costLayout->setContentsMargins(0, 0, 0, 0);
    costLayout->setSpacing(0);
    QList<QVariant> bearers;
    for (OrderRevisionOperationalCostBearer bearer : kSalesSetupBearers)
        bearers << QVariant::fromValue(bearer);
    auto *bearerField = new AppEnumPickerField(
        salesSetupText(QStringLiteral("order_revision_cost_bearer_label")), bearers, QVariant::fromValue(bearer_),
        [](const QVariant &value) {
            return OrderRevisionDetailDisplay::bearerLabel(value.value<OrderRevisionOperationalCostBearer>());
        },
        [this](const QVariant &value) { chooseBearer(value.value<OrderRevisionOperationalCostBearer>()); });
    bearerField->setObjectName(QStringLiteral("orderRevisionCostBearerField"));
    costLayout->addWidget(bearerField);
    costLayout->addSpacing(8);
    auto *preview = new QWidget;
    preview->setObjectName(QStringLiteral("orderRevisionOperationalCostPreview"));
    auto *previewLine = new QHBoxLayout(preview);
    previewLine->setContentsMargins(0, 0, 0, 0);
    previewLine->setSpacing(12);
    auto *previewTexts = new QVBoxLayout;
    previewTexts->setSpacing(2);
    previewTexts->addWidget(salesSetupMutedText(salesSetupText(QStringLiteral("order_revision_operational_cost_preview_title")),
                                           QStringLiteral("orderRevisionCostPreviewTitle")));
    previewTexts->addWidget(salesSetupMutedText(salesSetupText(QStringLiteral("order_revision_operational_cost_preview_subtitle")),
                                           QStringLiteral("orderRevisionCostPreviewSubtitle")));
    // The stretch gives spare width to the texts, which keeps the amount at the right edge.
    previewLine->addLayout(previewTexts, 1);
    // Created empty, like the hint below; refresh() writes both, so a new bearer changes the hint
    // without a new body.
    cost_ = makeVyrelLabel(QString(), theme.typography.step(4).withSize(15).withWeight(600));
    cost_->setObjectName(QStringLiteral("orderRevisionOperationalCostAmount"));
    cost_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VyrelThemeScope::colorLabel(cost_, &VyrelColorScheme::foreground);
    previewLine->addWidget(cost_, 0, Qt::AlignVCenter);
    costLayout->addWidget(preview);
    costLayout->addSpacing(12);
    hint_ = salesSetupMutedText(QString(), QStringLiteral("orderRevisionOperationalCostHint"));
    costLayout->addWidget(hint_);
    layout->addWidget(salesSetupGroupedSection(QStringLiteral("order_revision_section_operational_cost"), cost,
                                     QStringLiteral("orderRevisionSalesSetupCost")));
    layout->addSpacing(12);

    auto *button = new AppPrimaryButton([this] { continueToPricing(); },
                                        salesSetupText(QStringLiteral("order_revision_continue_to_pricing")));
    button->setExpanded(true);
    button->setObjectName(QStringLiteral("orderRevisionContinueToPricing"));
    // Kept so that refresh() can enable the button once numbering has ended.
    continue_ = button;
    layout->addWidget(button);
    layout->addStretch(1);
    return column;
}

} // namespace features::orders
