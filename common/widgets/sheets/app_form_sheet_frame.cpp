#include "common/common_namespace.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"

#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/vyrel_button.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace common {

namespace {

// What a title's measurements depend on, besides the width asked for.
struct TitleMeasureKey {
    QString text;
    QFont font;
    QMargins contents;
    int margin = 0;
    int indent = 0;
    int alignment = 0;
    bool wordWrap = false;
    int frameWidth = 0;
    int dpi = 0;
    QSizePolicy policy;

    bool operator==(const TitleMeasureKey &) const = default;
};

// The sheet's wrapped title. Layouts ask a wrapped label for its sizes and its height at a width
// dozens of times while a sheet is built and shown, a new label asks again on every open, and a
// label lays its text out anew for each answer. The answers are remembered for the whole
// application, keyed by everything they depend on, so reopening a sheet lays nothing out again.
class SheetTitleLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        return measured(width, [this, width] { return QSize(0, QLabel::heightForWidth(width)); })
            .height();
    }
    QSize sizeHint() const override
    {
        return measured(sizeHintSlot, [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override
    {
        return measured(minimumSizeHintSlot, [this] { return QLabel::minimumSizeHint(); });
    }

private:
    // Slots below every width a layout asks for.
    static constexpr int sizeHintSlot = -2;
    static constexpr int minimumSizeHintSlot = -3;
    static constexpr qsizetype remembered = 48;

    struct Measure {
        TitleMeasureKey key;
        int slot;
        QSize size;
    };

    template <typename Compute>
    QSize measured(int slot, Compute compute) const
    {
        ensurePolished();
        // Rich text or a rich-text guess depends on more than these inputs: measured each time.
        if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
            return compute();
        TitleMeasureKey key{text(), font(), contentsMargins(), margin(), indent(), int(alignment()),
                            wordWrap(), frameWidth(), logicalDpiY(), sizePolicy()};
        // Never destroyed: fonts must not outlive the application's font cache at exit.
        static auto *measures = new QList<Measure>;
        for (qsizetype i = 0; i < measures->size(); ++i) {
            if (measures->at(i).slot == slot && measures->at(i).key == key) {
                if (i > 0)
                    measures->move(i, 0);
                return measures->first().size;
            }
        }
        const QSize size = compute();
        if (measures->size() == remembered)
            measures->removeLast();
        measures->prepend({std::move(key), slot, size});
        return size;
    }
};

} // namespace

AppFormSheetFrame::AppFormSheetFrame(const QString &title, QWidget *content,
                                     const QList<QWidget *> &actions, QWidget *destructiveButton,
                                     QWidget *parent)
    : QWidget(parent)
    , column_(new QWidget)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    auto *column = new QVBoxLayout(column_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto *titleLabel = new SheetTitleLabel(title, column_);
    titleLabel->setObjectName(QStringLiteral("appFormSheetTitle"));
    VyrelTextStyle titleStyle = theme.typography.p().withSize(theme.touch ? 16 : 14).withWeight(600);
    titleLabel->setFont(titleStyle.font());
    // The palette, not a style sheet: same colour, without style-sheet polishing on every open.
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, theme.colors.foreground);
    titleLabel->setPalette(titlePalette);
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(12);
    if (content)
        column->addWidget(content);

    if (!actions.isEmpty() || destructiveButton) {
        column->addSpacing(12);
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        // Every button is stretched across the sheet.
        auto stretched = [](QWidget *w) {
            if (auto *button = qobject_cast<VyrelButton *>(w))
                button->setExpanded(true);
            else
                w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
            return w;
        };
        for (int i = 0; i < actions.size(); ++i) {
            if (i > 0)
                buttons->addSpacing(8);
            buttons->addWidget(stretched(actions.at(i)));
        }
        if (destructiveButton) {
            if (!actions.isEmpty())
                buttons->addSpacing(8);
            buttons->addWidget(stretched(destructiveButton));
        }
        column->addLayout(buttons);
        makePrimaryActionDefault(actions, this);
    }

    // As small as its content: in a side sheet the spare height stays below the buttons.
    column->addStretch(1);

    auto *scroll = new AppSheetShrinkWrapScroll(column_);
    scroll_ = scroll;
    auto *chrome = new AppAdaptiveSheetBodyChrome(scroll, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(chrome);
}

int AppFormSheetFrame::heightForWidth(int width) const
{
    return column_->layout()->totalHeightForWidth(width);
}

QSize AppFormSheetFrame::sizeHint() const
{
    return QSize(column_->sizeHint().width(), heightForWidth(qMax(width(), 320)));
}

} // namespace common
