/*
 * Draws a search box around a frameless line edit and reports its text through the owner's
 * callbacks. Typing reaches the owner through onEdited and the clear button through clear, while
 * setText changes the editor silently; the clear button's visibility follows the text whichever
 * way it changed. The widget paints the frame and the search glyph itself, so focus changes in the
 * editor have to trigger a repaint here. Colours, font and hint are applied again on a theme
 * change, the hint alone on a language change.
 */
#include "common/common_namespace.h"
#include "common/lists/list_search_field.h"

#include "common/inputs/app_unfocus_on_tap_outside.h"
#include "common/widgets/app_vyrel_compact_control_style.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace common {

namespace {

constexpr char32_t kSearchGlyph = 58311;
constexpr char32_t kClearGlyph = 58639;

class GlyphButton : public QAbstractButton {
public:
    GlyphButton()
    {
        setCursor(Qt::PointingHandCursor);
        // A press on the button leaves the keyboard focus in the editor.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // 4 px before the glyph and 8 px after it, the whole area tappable.
        AppDuziva::paint(p, QRectF(4, (height() - 16) / 2.0, 16, 16),
                         AppIconData::duziva(kClearGlyph), 16,
                         VyrelThemeScope::current().colors.mutedForeground);
    }
};

} // namespace

ListSearchField::ListSearchField(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , editor_(new QLineEdit)
    , clear_(new GlyphButton)
{
    appInstallUnfocusOnTapOutside();
    setProperty("korvalineFieldFrame", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qRound(options_.height.value_or(appVyrelToolbarControlHeight() - 4)));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 0, 0, 0); // 10 + 16 px glyph + 6
    row->setSpacing(0);
    editor_->setFrame(false);
    editor_->setText(options_.text);
    if (options_.capitalization == AppTextCapitalization::characters)
        editor_->setInputMethodHints(Qt::ImhPreferUppercase);
    row->addWidget(editor_, 1);
    row->addWidget(clear_);
    row->addSpacing(4);

    editor_->installEventFilter(this);
    // textEdited is emitted for the user's edits and not for setText, which is why the owner's own
    // text is not echoed back to it.
    connect(editor_, &QLineEdit::textEdited, this, &ListSearchField::onEdited);
    connect(editor_, &QLineEdit::textChanged, this, &ListSearchField::syncClearButton);
    connect(clear_, &QAbstractButton::clicked, this, &ListSearchField::clear);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this,
            &ListSearchField::applyStyle);
    // The hint is in the language of the moment, not the one the page was built in.
    VyrelThemeScope::followLanguage(this, [this] { applyHint(); });
    applyStyle();
    // The first text was set before textChanged was connected, so the button is brought in line by
    // hand.
    syncClearButton();
    if (options_.autofocus)
        editor_->setFocus();
}

QSize ListSearchField::sizeHint() const
{
    return QSize(240, height());
}

void ListSearchField::applyStyle()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    applyHint();
    VyrelTextStyle style = theme.typography.step(4).withSize(15);
    style.weight = 400;
    editor_->setFont(style.font());
    QPalette palette = editor_->palette();
    // The card colour and rounded frame drawn by paintEvent show through the editor.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.foreground);
    palette.setColor(QPalette::PlaceholderText, AppUiColorConstants::textHint(VyrelThemeScope::isDark()));
    palette.setColor(QPalette::Highlight, theme.colors.primary);
    palette.setColor(QPalette::HighlightedText, theme.colors.primaryForeground);
    editor_->setPalette(palette);
    update();
}

void ListSearchField::applyHint()
{
    const QString hint = options_.sentenceCaseHint ? LabelTranslation::translateSentenceCase(options_.hintKey)
                                                   : LabelTranslation::translate(options_.hintKey);
    editor_->setPlaceholderText(hint);
    editor_->setAccessibleName(LabelTranslation::translate(options_.hintKey));
}

void ListSearchField::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = theme.borderWidth;
    QPainterPath shape;
    // A pen is centred on its path, so the path is drawn in by half the border width: a 1 px
    // border moves it in by 0.5 px and stays inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
    p.fillPath(shape, theme.colors.card);
    p.setPen(QPen(editor_->hasFocus() ? AppUiColorConstants::focusRing(theme.isDark()) : theme.colors.border, bw));
    p.drawPath(shape);
    AppDuziva::paint(p, QRectF(10, (height() - 16) / 2.0, 16, 16), AppIconData::duziva(kSearchGlyph),
                     16, AppUiColorConstants::textHint(VyrelThemeScope::isDark()));
}

bool ListSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is only watched: the base returns false, so the editor still handles it.
    return QWidget::eventFilter(watched, event);
}

void ListSearchField::mousePressEvent(QMouseEvent *event)
{
    // Presses on the frame, the search glyph or the padding land here and count as presses on the
    // editor.
    editor_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void ListSearchField::onEdited(const QString &text)
{
    if (options_.onChanged)
        options_.onChanged(text);
    // Deleting the last character reports twice: onChanged with the empty text, then onCleared.
    // clear keeps the same order.
    if (text.isEmpty() && options_.onCleared)
        options_.onCleared();
}

void ListSearchField::clear()
{
    if (editor_->text().isEmpty())
        return;
    // QLineEdit::clear emits textChanged but not textEdited, so onEdited does not run and the
    // callbacks are called here.
    editor_->clear();
    if (options_.onChanged)
        options_.onChanged(QString());
    if (options_.onCleared)
        options_.onCleared();
}

void ListSearchField::setText(const QString &text)
{
    options_.text = text;
    // Setting an equal text would still move the caret to the end, so an owner that hands back
    // what was just typed does not disturb editing in the middle.
    if (editor_->text() == text)
        return;
    editor_->setText(text);
    editor_->setCursorPosition(int(text.size()));
}

QString ListSearchField::text() const
{
    return editor_->text();
}

void ListSearchField::syncClearButton()
{
    clear_->setVisible(!editor_->text().isEmpty());
}

} // namespace common
