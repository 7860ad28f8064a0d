#include "common/common_namespace.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"

#include "common/widgets/sheets/app_adaptive_sheet_body_chrome.h"
#include "common/widgets/sheets/app_sheet_shrink_wrap_scroll.h"
#include "common/widgets/vyrel_button.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace common {

namespace {

// The sheet's wrapped title. Layouts ask a wrapped label for its height at a width dozens of times
// while a sheet is built and shown, and the label lays its text out anew for each answer.
class SheetTitleLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        if (text() != cachedText_ || font() != cachedFont_) {
            heights_.clear();
            cachedText_ = text();
            cachedFont_ = font();
        }
        // A handful of widths: the layouts probe a few while the sheet settles on its own.
        for (const auto &[w, h] : heights_)
            if (w == width)
                return h;
        if (heights_.size() == 4)
            heights_.removeFirst();
        const int height = QLabel::heightForWidth(width);
        heights_.append({width, height});
        return height;
    }

private:
    mutable QList<std::pair<int, int>> heights_;
    mutable QString cachedText_;
    mutable QFont cachedFont_;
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
