// Renders every family of the shared controls in the light and the dark theme into PNG files,
// for review and for docs/screenshots/. Usage: common_gallery <output folder>
#include "common/crop_editor/image_crop_editor_page.h"
#include "common/dashboard/app_period_nav.h"
#include "common/dashboard/app_selectable_list_row.h"
#include "common/dashboard/dashboard_empty_state.h"
#include "common/dashboard/dashboard_grouped_list_block.h"
#include "common/dashboard/dashboard_grouped_list_row.h"
#include "common/dashboard/dashboard_list_row_chip.h"
#include "common/dashboard/dashboard_list_skeleton.h"
#include "common/dashboard/dashboard_section_header.h"
#include "common/inputs/app_enum_picker_field.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/lists/app_vyrel_animated_item_list.h"
#include "common/lists/app_vyrel_list_empty_state.h"
#include "common/lists/app_vyrel_list_skeleton.h"
#include "common/lists/list_search_field.h"
#include "common/pdf/app_deferred_pdf_viewer.h"
#include "common/pdf/app_pdf_viewer_scaffold.h"
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/selection/app_switch_row.h"
#include "common/selection/legal_document_links.h"
#include "common/widgets/app_motion.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "common/widgets/vyrel_item_group.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_platform_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace common;

namespace {

// Keeps the event loop turning for at least the given time, so that timers, animations and
// repaints go on; a plain sleep would freeze them.
void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A page in the theme's background with a heading and the sections below it.
class GalleryPage : public QWidget {
public:
    // The layout belongs to the page, and whatever widget is added to it becomes a child of the
    // page, so the builders below delete nothing themselves.
    GalleryPage()
    {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(28, 24, 28, 28);
        column_->setSpacing(10);
    }
    // The colour is read from the theme at the time of the call, so the theme has to be set before
    // a page is built.
    void heading(const QString &text)
    {
        const auto &theme = VyrelThemeScope::current();
        column_->addWidget(makeVyrelLabel(text, theme.typography.step(7).withWeight(600).withColor(
                                                    theme.colors.foreground)));
        column_->addSpacing(6);
    }
    // The extra space above sets the caption apart from the previous section and leaves it close
    // to the controls it names.
    void caption(const QString &text)
    {
        const auto &theme = VyrelThemeScope::current();
        column_->addSpacing(8);
        column_->addWidget(makeVyrelLabel(text.toUpper(), VyrelTextStyle{AppFonts::family(), 10, 600,
                                                                       theme.colors.mutedForeground, 0.2}));
    }
    void add(QWidget *w, int stretch = 0) { column_->addWidget(w, stretch); }
    void addLayout(QLayout *l) { column_->addLayout(l); }
    // Takes up the height left over, so the controls stay together at the top instead of spreading
    // over the page.
    void stretch() { column_->addStretch(1); }

protected:
    // Fills the whole page itself, because a plain widget would leave its background to whatever
    // lies behind it. The theme is read at each paint here, unlike in the labels.
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), VyrelThemeScope::current().colors.background);
    }

private:
    QVBoxLayout *column_;
};

// Returns a label without a parent; the caller has to hand it to a row or layout that takes it.
QLabel *text(const QString &t, qreal size, int weight, bool muted = false)
{
    const auto &theme = VyrelThemeScope::current();
    return makeVyrelLabel(t, VyrelTextStyle{AppFonts::family(), size, weight,
                                            muted ? theme.colors.mutedForeground : theme.colors.foreground});
}

// Shows the input controls in several states at once. Three pictures use this page, and two of
// them look up the picker or the phone field by type, so a second field of either type would make
// it unclear which one is opened.
QWidget *inputsPage(bool dark)
{
    auto *page = new GalleryPage;
    page->heading("Customer contact");
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);

    AppLabeledTextField::Options name;
    name.label = "Company name";
    name.hint = "e.g. Aksu Water Systems";
    auto *nameField = new AppLabeledTextField(name);
    nameField->setText("Demirtaş Yapı Ltd.");
    // Fields in one grid row can differ in height, as with the error line beside this one.
    // Aligning at the top keeps their boxes level, where the default would stretch them over the
    // cell.
    grid->addWidget(nameField, 0, 0, Qt::AlignTop);

    AppLabeledTextField::Options mail;
    mail.label = "E-mail";
    mail.keyboardType = AppKeyboardType::emailAddress;
    // The error is given directly, so its look can be drawn without a validation having run.
    mail.errorText = "Enter a valid e-mail address";
    auto *mailField = new AppLabeledTextField(mail);
    mailField->setText("ayse@demirtas");
    grid->addWidget(mailField, 0, 1, Qt::AlignTop);

    ContactPhoneField::Options phone;
    phone.label = "Contact phone";
    phone.country = "TR";
    auto *phoneField = new ContactPhoneField(phone);
    phoneField->setText("532 123 45 67");
    grid->addWidget(phoneField, 1, 0, Qt::AlignTop);

    AppLabeledTextField::Options password;
    password.label = "Password";
    password.obscure = true;
    password.hint = "At least 8 characters";
    auto *passwordField = new AppLabeledTextField(password);
    // With text set, the picture shows the hidden characters and not the hint.
    passwordField->setText("secret-pass");
    grid->addWidget(passwordField, 1, 1, Qt::AlignTop);

    AppLabeledTextField::Options price;
    price.label = "Price adjustment";
    price.prefixText = "%";
    price.suffixText = "per m³";
    price.keyboardType = AppKeyboardType::numberSignedDecimal;
    auto *priceField = new AppLabeledTextField(price);
    // A negative amount with a decimal comma, so that sign, prefix and suffix are seen together.
    priceField->setText("-12,50");
    grid->addWidget(priceField, 2, 0, Qt::AlignTop);

    auto *picker = new AppEnumPickerField("Payment type", {"Cash", "Transfer", "Instalments"},
                                          "Transfer", [](const QVariant &v) { return v.toString(); }, {});
    grid->addWidget(picker, 2, 1, Qt::AlignTop);

    AppTextArea::Options notes;
    notes.label = "Notes";
    notes.hint = "Delivery, site access, anything the crew should know";
    auto *area = new AppTextArea(notes);
    area->setText("Site is reachable by truck from the north gate.\nCrane needed for the roof panels.");
    // One row high and two columns wide, so the notes run below both columns.
    grid->addWidget(area, 3, 0, 1, 2);
    page->addLayout(grid);
    page->stretch();
    return page;
}

// Shows the choice controls: switch rows, segmented controls in two sizes, shortcuts and the legal
// links in both layouts. The callbacks do nothing, since the page is only drawn.
QWidget *selectionPage(bool dark)
{
    auto *page = new GalleryPage;
    page->heading("Preferences");
    auto *group = new VyrelItemGroup;
    // The enabled flag decides only whether the row gets a handler: an empty function for a live
    // row, a null one for the row that cannot be changed. An empty subtitle becomes a null
    // pointer, so no blank label is made for it.
    const auto row = [&](const QString &title, const QString &subtitle, bool value, bool enabled) {
        auto *r = new AppSwitchRow(text(title, 14, 500), subtitle.isEmpty() ? nullptr : text(subtitle, 12, 400, true),
                                   value, enabled ? std::function<void(bool)>([](bool) {}) : nullptr,
                                   QMargins(16, 12, 16, 12));
        group->addRow(r);
    };
    row("Offer e-mails", "Send a copy of every new offer to the archive address", true, true);
    row("Auto-hide bars", "", false, true);
    row("Manager mode", "Only an administrator can change this", true, false);
    page->add(group);

    page->caption("Currency and period");
    auto *segments = new QHBoxLayout;
    AppSlidingSegmentedControl::Options currency;
    currency.segments = {{"TL", "TL"}, {"USD", "USD"}, {"EUR", "EUR"}};
    // The selection names the first part of a pair, the value, and not the caption; for the period
    // below, 1 therefore means "Month".
    currency.selected = "USD";
    currency.compact = true;
    currency.segmentWidth = 56;
    currency.segmentInset = QMargins(10, 1, 10, 1);
    segments->addWidget(new AppSlidingSegmentedControl(currency));
    segments->addSpacing(16);
    AppSlidingSegmentedControl::Options period;
    period.segments = {{0, "Week"}, {1, "Month"}, {2, "Quarter"}};
    period.selected = 1;
    // The stretch gives this control the rest of the row, while the compact one beside it keeps
    // its own width.
    segments->addWidget(new AppSlidingSegmentedControl(period), 1);
    page->addLayout(segments);

    page->caption("Shortcuts");
    auto *share = new AppShortcutLink(AppPlatformIcons::share(), "Share price summary", [] {});
    auto *pdf = new AppShortcutLink(AppIconData::duziva(0xE1AA), "Offer PDF", [] {}, true);
    page->add(new AppShortcutGroup({share, pdf}, true));

    page->caption("Legal");
    page->add(new LegalDocumentLinks(LegalDocumentLinks::Layout::compact));
    page->add(new LegalDocumentLinks(LegalDocumentLinks::Layout::stacked));
    page->stretch();
    return page;
}

// The list is a template over this type and is given the id to tell rows apart. The defaulted
// comparison covers each field, so the same id with another status is a different value.
struct Offer {
    QString id;
    QString customer;
    QString detail;
    QString status;
    bool operator==(const Offer &) const = default;
};

// Shows a search field, a filled list and the loading placeholder. Nothing is filtered here:
// query, count and rows are fixed and have to be kept in step by hand.
QWidget *listsPage(bool dark)
{
    auto *page = new GalleryPage;
    page->heading("Offers");
    auto *toolbar = new QHBoxLayout;
    ListSearchField::Options search;
    search.hintKey = "contact_phone_country_search_hint";
    // All three customers below begin with this text, which is why the badge says 3.
    search.text = "Demir";
    toolbar->addWidget(new ListSearchField(search), 1);
    toolbar->addSpacing(4);
    toolbar->addWidget(new AppVyrelCountBadge(3));
    page->addLayout(toolbar);

    auto *list = new AppVyrelAnimatedItemList<Offer>(
        [](const Offer &o) { return o.id; },
        [](const Offer &o, int) -> QWidget * {
            DashboardGroupedListRow::Options row;
            row.title = text(o.customer, 14, 600);
            row.subtitle = text(o.detail, 12, 400, true);
            // The constant carries its alpha in the top byte, so it needs fromRgba; the plain
            // QColor constructor would ignore that byte.
            const QColor ink = QColor::fromRgba(o.status == "Accepted" ? 0xFF12B76A : 0xFFF79009);
            QColor tint = ink;
            // The chip background is the text colour at 14 percent, so one colour serves both and
            // the tint blends with either theme.
            tint.setAlphaF(0.14);
            auto *chipRow = new QWidget;
            auto *chips = new QHBoxLayout(chipRow);
            chips->setContentsMargins(0, 0, 0, 0);
            chips->addWidget(new DashboardListRowChip(o.status, ink, tint));
            // Without this stretch the chip would be widened across the whole row.
            chips->addStretch(1);
            row.thirdLine = chipRow;
            row.onTap = [] {};
            return new DashboardGroupedListRow(row);
        });
    list->setItems({{"1", "Demirtaş Yapı Ltd.", "12 m³ · 3 × 2 × 2 m · 14 Mar", "Accepted"},
                    {"2", "Demirel Tarım", "48 m³ · 6 × 4 × 2 m · 11 Mar", "Pending"},
                    {"3", "Demiroğlu Otel", "120 m³ · 10 × 6 × 2 m · 2 Mar", "Accepted"}});
    // The list gets the minimum height and, through its stretch of 1, any height to spare. That is
    // why this page has no closing stretch, which would share the space with it.
    list->setMinimumHeight(300);
    page->add(list, 1);

    page->caption("Loading");
    page->add(new AppVyrelListSkeleton);
    return page;
}

QWidget *dashboardPage(bool dark)
{
    auto *page = new GalleryPage;
    page->heading("Reporting");
    AppPeriodNav::Options nav;
    nav.label = "March 2025";
    nav.caption = "1 – 31 March";
    // Shows the forward arrow in its disabled state, as on the latest period.
    nav.nextEnabled = false;
    nav.previousTooltip = "Previous month";
    nav.nextTooltip = "Next month";
    page->add(new AppPeriodNav(nav));

    DashboardSectionHeader::Options header;
    header.titleKey = "scroll_to_top";
    page->add(new DashboardSectionHeader(header));
    // Called with a row's index and its place in the block. It captures dark by value because the
    // block may keep the function after this one has returned. The count of 3 has to match both
    // string lists, since at() does not accept an index past the end.
    page->add(new DashboardGroupedListBlock(3, [dark](int i, bool divider, bool first, bool last) {
        const QStringList titles = {"Panels delivered", "Assembly started", "Water test passed"};
        const QStringList subs = {"Site 14 · 2 trucks", "Crew B · day 1 of 3", "No leaks after 24 h"};
        DashboardGroupedListRow::Options row;
        auto *badge = new QLabel(QString::number(i + 1));
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        // The badge colours are fixed in the style sheet and do not come from the theme, so the
        // dark flag has to choose between them.
        badge->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:10px;font:600 14px 'Inter';")
                                 .arg(dark ? "#3558B8" : "#2E4568"));
        row.leading = badge;
        row.title = text(titles.at(i), 14, 600);
        row.subtitle = text(subs.at(i), 12, 400, true);
        row.showDivider = divider;
        // Only the first and last rows touch the rounded ends of the block; the middle row gets 0
        // and keeps square corners.
        row.inkRadius = first || last ? 18 : 0;
        row.onTap = [] {};
        return new DashboardGroupedListRow(row);
    }));

    page->caption("Status");
    auto *pickers = new VyrelItemGroup;
    // Both tuples must have the same type for the braces to form one list, so the subtitle is ""
    // in the first and not left out.
    for (const auto &[title, sub, selected] :
         {std::tuple{"All orders", "", true}, std::tuple{"In production", "Panels being cut", false}}) {
        AppSelectableListRow::Options o;
        o.title = title;
        o.subtitle = sub;
        o.selected = selected;
        pickers->addRow(new AppSelectableListRow(o));
    }
    page->add(pickers);
    page->caption("Loading");
    auto *skeleton = new DashboardListSkeleton(2, false);
    page->add(skeleton);
    page->stretch();
    return page;
}

// Writes a two-page work order and returns its path. The folder must exist already. The painter is
// declared after the writer and so is destroyed first, which finishes the file before the caller
// opens it.
QString samplePdf(const QString &folder)
{
    const QString path = folder + "/workshop.pdf";
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 144 dots per inch one unit is half a point, so the title band of 150 units is 75 points
    // high. The layout numbers below all depend on this resolution.
    writer.setResolution(144);
    QPainter p(&writer);
    for (int page = 0; page < 2; ++page) {
        // The writer starts with a page of its own, so only later pages have to be requested;
        // asking before the first would leave a blank one.
        if (page)
            writer.newPage();
        const int w = writer.width();
        p.fillRect(QRect(0, 0, w, 150), QColor(0x2E4568));
        p.setPen(Qt::white);
        p.setFont(QFont(AppFonts::family(), 20, QFont::DemiBold));
        // The number starts at 14, giving 2025-014 and 2025-015; the first matches the title in
        // pdfPage.
        p.drawText(QRect(60, 0, w, 150), Qt::AlignVCenter, QString("Work order 2025-0%1").arg(page + 14));
        p.setPen(QColor(0x1A2744));
        p.setFont(QFont(AppFonts::family(), 11));
        int y = 220;
        for (int line = 0; line < 18; ++line) {
            p.drawText(60, y, QString("%1  Panel 1×1 m, 3 mm, galvanised").arg(line + 1, 2));
            p.drawText(w - 300, y, QString("%1 pcs").arg((line * 7) % 13 + 1));
            y += 56;
            // y has already moved on to the next line, so the rule lies 16 units below the text
            // just drawn: baseline 220, next 276, rule at 236.
            p.fillRect(QRect(60, y - 40, w - 120, 1), QColor(0xD0D5DD));
        }
    }
    return path;
}

QWidget *pdfPage(bool dark, const QString &path)
{
    auto *openButton = new QLabel;
    auto *header = new AppNestedPageHeader("Work order 2025-014", QString("Demirtaş Yapı Ltd."), {}, true, [] {});
    Q_UNUSED(openButton);
    return new AppPdfViewerScaffold(path, header);
}

// Draws a landscape picture in code and returns it as PNG bytes, so the crop editor has an input
// without an image file on disk.
QByteArray sampleImage()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor(0x9EC5F8));
    sky.setColorAt(1, QColor(0xE7F0FB));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2E4568));
    p.setPen(Qt::NoPen);
    // Blocks of 170 at steps of 180 leave gaps of 10. They run from 360 to 1250 under a bar from
    // 340 to 1260, and end at 840, where the ground begins.
    for (int i = 0; i < 5; ++i)
        p.drawRect(360 + i * 180, 420, 170, 420);
    p.setBrush(QColor(0x3558B8));
    p.drawRect(340, 400, 920, 30);
    p.setBrush(QColor(0x6B8E4E));
    p.drawRect(0, 840, 1600, 160);
    // Ends the painting before the image is encoded; otherwise the painter would stay active on it
    // until the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file extension to tell the format from, so it has to be named.
    image.save(&buffer, "PNG");
    return bytes;
}

// Waits for transitions and late content to settle, then grabs the navigator and not the page, so
// a picker opened above the page is in the picture too.
void shoot(AppNavigator &navigator, const QString &file)
{
    pump(700);
    navigator.grab().save(file);
    qInfo().noquote() << "wrote" << file;
}

} // namespace

// Prepares the process once, then draws each page in both themes. The order matters: platform and
// test paths come before the application, fonts before any text is drawn, and the theme before a
// page is built.
int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends the standard paths to test locations, so a run does not touch the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    AppFontLoader::ensureLoaded();
    QApplication::setFont(QFont(AppFonts::family(), 10));
    LabelTranslation::setCurrentLanguage("en");
    // The folder is deleted with this object, so it has to live as long as the pages that read the
    // PDF from it.
    QTemporaryDir temp;
    const QString pdf = samplePdf(temp.path());

    for (const bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString suffix = dark ? "dark" : "light";
        // Builds one page in a navigator of its own, runs the optional step and saves the picture.
        // A new navigator each time keeps a picker opened for one picture out of the next.
        const auto page = [&](const QString &name, QSize size, std::function<QWidget *()> build,
                              std::function<void(AppNavigator &)> before = {}) {
            AppNavigator navigator;
            NavigationService::setNavigator(&navigator);
            navigator.resize(size);
            navigator.push(new AppPageRoute(build), false);
            navigator.show();
            pump(100);
            // The default is an empty function, and calling that would throw. The wait before it
            // lets the page be built, so that the step can find its fields.
            if (before)
                before(navigator);
            shoot(navigator, QString("%1/controls_%2_%3.png").arg(out, name, suffix));
            // The navigator is a local and ends with this call, so the service must let go of it
            // first or keep a dangling pointer.
            NavigationService::setNavigator(nullptr);
        };
        page("inputs", QSize(760, 620), [dark] { return inputsPage(dark); });
        page("enum_picker", QSize(760, 620), [dark] { return inputsPage(dark); }, [](AppNavigator &n) {
            n.findChild<AppEnumPickerField *>()->openPicker();
        });
        page("phone_country_picker", QSize(900, 620), [dark] { return inputsPage(dark); }, [](AppNavigator &n) {
            n.findChild<ContactPhoneField *>()->openCountryPicker();
        });
        page("selection", QSize(620, 760), [dark] { return selectionPage(dark); });
        page("lists", QSize(620, 900), [dark] { return listsPage(dark); });
        page("dashboard", QSize(620, 780), [dark] { return dashboardPage(dark); });
        page("pdf_viewer", QSize(900, 700), [dark, pdf] { return pdfPage(dark, pdf); });
        page("crop_editor", QSize(760, 640), [dark] {
            return new ImageCropEditorPage(sampleImage(), ImageCropExportConfig::profilePhoto(),
                                           ImageCropEditorLabels::profilePhoto());
        });
    }
    return 0;
}
