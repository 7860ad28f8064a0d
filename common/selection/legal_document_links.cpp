/*
 * Builds links to the legal and support pages from a list of documents, each with a label key, an
 * address and an action that opens it. The address only decides whether a link appears; a click
 * runs the action through openLegalDocumentLink(), which reports a failure. The compact form
 * places text buttons in a wrapping layout defined here, the stacked form hands shortcut rows to a
 * group. Labels are looked up again when the language changes.
 */
#include "common/common_namespace.h"
#include "common/selection/legal_document_links.h"

#include "common/widgets/app_keyboard_button.h"

#include "core/utils/installation_settings.h"
#include "common/selection/app_shortcut_group.h"
#include "common/selection/app_shortcut_link.h"
#include "common/widgets/app_snack_bar.h"
#include "common/widgets/app_snack_bar_type.h"
#include "core/localization/label_translation.h"
#include "core/services/external_url_launcher_service.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace common {

namespace {

// A small ghost button sized to its label: 12 pt, at least 44 px high, 10 px of padding.
class LegalTextButton : public AppKeyboardButton {
public:
    explicit LegalTextButton(const QString &labelKey)
    {
        VyrelThemeScope::followLanguage(this, [this, labelKey] {
            setText(LabelTranslation::translate(labelKey));
            setAccessibleName(text());
            // The width depends on the text, so the parent layout has to ask for the size again
            // after a translation.
            updateGeometry();
        });
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        QFont f = AppFonts::atPixels(12, QFont::Medium);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The label's width plus 10 px on each side: a text of 80 px gives a button of 100 x 44.
    QSize sizeHint() const override
    {
        return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 20, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor ink = AppUiColorConstants::accentInk(VyrelThemeScope::isDark());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor tint = ink;
            tint.setAlphaF(isDown() ? 0.14 : 0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            // The tint is inset by 6 px above and below, so a 44 px button shows a 32 px shape
            // while its full height stays clickable.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 6, -1, -6), 10, 10);
        }
        p.setFont(font());
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Lays its items out in centred lines, wrapping onto further lines when they do not fit.
class CentredFlowLayout : public QLayout {
public:
    explicit CentredFlowLayout(int spacing)
        : spacing_(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    // A QLayout subclass owns its items and must delete them itself. The widgets inside belong to
    // the parent widget and are not deleted here.
    ~CentredFlowLayout() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // QLayout callers step through the indexes until they get null, so an index past the end must
    // give null and not fail.
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same line breaking as setGeometry() without moving anything, so the height reported
    // and the height used agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // The preferred size puts all items on one line. Widths of 100, 80 and 60 with a spacing of 4
    // give 248; the spacing added after the last item is taken off again, and an empty layout
    // gives 0.
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem *item : items_) {
            width += item->sizeHint().width() + spacing_;
            height = std::max(height, item->sizeHint().height());
        }
        return QSize(std::max(width - spacing_, 0), height);
    }
    // No narrower than the widest item, with the height the wrapped lines need at that width.
    QSize minimumSize() const override
    {
        int width = 0;
        for (QLayoutItem *item : items_)
            width = std::max(width, item->sizeHint().width());
        return QSize(width, heightForWidth(width));
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        QList<QList<QLayoutItem *>> lines(1);
        int lineWidth = 0;
        for (QLayoutItem *item : items_) {
            const int w = item->sizeHint().width();
            // The first item of a line is accepted whatever its width, so an item wider than the
            // layout gets a line to itself and no empty line comes before it.
            if (!lines.last().isEmpty() && lineWidth + spacing_ + w > rect.width()) {
                lines.append(QList<QLayoutItem *>());
                lineWidth = 0;
            }
            lineWidth += (lines.last().isEmpty() ? 0 : spacing_) + w;
            lines.last().append(item);
        }
        int y = rect.top();
        for (const auto &line : lines) {
            int width = 0;
            int height = 0;
            for (QLayoutItem *item : line) {
                width += item->sizeHint().width();
                height = std::max(height, item->sizeHint().height());
            }
            width += spacing_ * std::max(int(line.size()) - 1, 0);
            int x = rect.left() + (rect.width() - width) / 2;
            for (QLayoutItem *item : line) {
                if (apply)
                    item->setGeometry(QRect(QPoint(x, y), item->sizeHint()));
                x += item->sizeHint().width() + spacing_;
            }
            y += height + spacing_;
        }
        // Takes off the spacing added after the last line. Without items the single empty line
        // leaves 0.
        return y - rect.top() - spacing_;
    }

    QList<QLayoutItem *> items_;
    int spacing_;
};

} // namespace

// The settings are read on each call, and the actions run only when a link is clicked.
QList<LegalDocumentLinks::Document> LegalDocumentLinks::documents()
{
    const core::InstallationSettings &settings = core::InstallationSettings::current();
    return {
        {QStringLiteral("legal_terms_of_use"), settings.termsOfUseUrl,
         [] { return ExternalUrlLauncherService::openTermsOfUse(); }},
        {QStringLiteral("legal_privacy_policy"), settings.privacyPolicyUrl,
         [] { return ExternalUrlLauncherService::openPrivacyPolicy(); }},
        {QStringLiteral("legal_support"), settings.supportPageUrl,
         [] { return ExternalUrlLauncherService::openSupport(); }},
    };
}

void LegalDocumentLinks::openLegalDocumentLink(QWidget *context, const Document &document)
{
    // Becomes null if the widget is destroyed while the page is being opened; there is then
    // nothing left to show the toast on.
    QPointer<QWidget> guard(context);
    // A document without an action counts as one that failed to open.
    const bool opened = document.open && document.open();
    if (!opened && guard)
        AppSnackBar::show(guard, LabelTranslation::translate(QStringLiteral("legal_link_open_failed")),
                          AppSnackBarType::alert);
}

LegalDocumentLinks::LegalDocumentLinks(Layout layout, QWidget *parent)
    : LegalDocumentLinks(layout, documents(), parent)
{
}

LegalDocumentLinks::LegalDocumentLinks(Layout layout, const QList<Document> &documents, QWidget *parent)
    : QWidget(parent)
{
    // A link that can only answer "could not be opened" is left out.
    QList<Document> entries;
    for (const Document &document : documents) {
        if (!document.address.trimmed().isEmpty())
            entries << document;
    }
    // Hiding it explicitly keeps Qt from showing the widget together with its parent.
    if (entries.isEmpty())
        setVisible(false);
    if (layout == Layout::compact) {
        auto *flow = new CentredFlowLayout(4);
        setLayout(flow);
        for (const Document &document : entries) {
            auto *button = new LegalTextButton(document.labelKey);
            // The document is captured by value, because entries is gone by the time of a click.
            connect(button, &QAbstractButton::clicked, this,
                    [this, document] { openLegalDocumentLink(this, document); });
            flow->addWidget(button);
            links_ << button;
        }
        // Declares that the height follows from the width, since a narrower run wraps onto more
        // lines.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        return;
    }
    QList<QWidget *> rows;
    for (const Document &document : entries) {
        auto *row = new AppShortcutLink(std::nullopt, QString(),
                                        [this, document] { openLegalDocumentLink(this, document); });
        // The row is created without text; its label and accessible name are set here, and again
        // for each new language.
        VyrelThemeScope::followLanguage(row, [row, key = document.labelKey] {
            row->setText(LabelTranslation::translate(key));
            row->setAccessibleName(row->text());
        });
        row->setLabelSize(14);
        rows << row;
        links_ << row;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppShortcutGroup(rows, true));
}

} // namespace common
