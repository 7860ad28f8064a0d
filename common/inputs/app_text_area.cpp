/*
 * Implements a multi-line input whose height follows its text. A change in the editor runs through
 * the formatters and the length limit in onContentsChanged, is written back if they altered it,
 * and is then stored in lastText_ and announced by textChanged. The applying_ flag keeps writes
 * made by the class itself from entering that path again, so setText neither formats nor emits the
 * class's textChanged. Edits, layout changes and theme changes all end in updateHeight, which
 * sizes the frame.
 */
#include "common/common_namespace.h"
#include "common/inputs/app_text_area.h"

#include "common/inputs/app_unfocus_on_tap_outside.h"
#include "common/inputs/isolate_vyrel_field_semantics.h"
#include "common/inputs/vyrel_field_frame.h"
#include "common/utils/app_upper_case_text_formatter.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace common {

namespace {
// Used for the frame's padding and again in the height sums of updateHeight and visibleLines, so
// all three have to share it.
constexpr int kVerticalPadding = 8;
}

AppTextArea::AppTextArea(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , editor_(new QPlainTextEdit)
    , frame_(new VyrelFieldFrame(editor_))
{
    appInstallUnfocusOnTapOutside();
    formatters_ = resolvedInputFormatters();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.label.isEmpty()) {
        label_ = new QLabel(options_.label);
        label_->setContentsMargins(4, 0, 0, 4);
        column->addWidget(label_);
    }
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setPlaceholderText(options_.hint);
    editor_->setTabChangesFocus(true);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height sums count no document margin, so Qt's default one has to go.
    editor_->document()->setDocumentMargin(0);
    frame_->setContentPadding(QMargins(13, kVerticalPadding, 13, kVerticalPadding));
    column->addWidget(frame_);

    isolateVyrelFieldSemantics(editor_, options_.label, options_.enabled);
    setEnabled(options_.enabled);
    connect(editor_, &QPlainTextEdit::textChanged, this, &AppTextArea::onContentsChanged);
    // Catches changes in wrapping, such as after a resize, that leave the text itself alone. The
    // connection belongs to this document's layout and would be lost if the editor got another
    // document.
    connect(editor_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &AppTextArea::updateHeight);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, this,
            &AppTextArea::applyStyle);
    applyStyle();
}

std::vector<std::shared_ptr<TextInputFormatter>> AppTextArea::resolvedInputFormatters() const
{
    auto list = options_.inputFormatters;
    if (options_.capitalization == AppTextCapitalization::characters) {
        const bool hasUpper = std::any_of(list.begin(), list.end(), [](const auto &formatter) {
            return dynamic_cast<AppUpperCaseTextFormatter *>(formatter.get()) != nullptr;
        });
        // Added last, so it works on the output of the caller's formatters.
        if (!hasUpper)
            list.push_back(std::make_shared<AppUpperCaseTextFormatter>());
    }
    return list;
}

void AppTextArea::applyStyle()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    if (label_) {
        label_->setFont(theme.typography.step(4).withSize(12).withWeight(400).font());
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, theme.colors.mutedForeground);
        label_->setPalette(p);
    }
    VyrelTextStyle input = theme.typography.step(4);
    input.weight = 400;
    editor_->setFont(input.font());
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.colors.foreground);
    palette.setColor(QPalette::PlaceholderText, AppUiColorConstants::textHint(theme.isDark()));
    palette.setColor(QPalette::Highlight, theme.colors.primary);
    palette.setColor(QPalette::HighlightedText, theme.colors.primaryForeground);
    editor_->setPalette(palette);
    editor_->viewport()->setAutoFillBackground(false);
    // A new font can change the line height, so the frame is sized again.
    updateHeight();
}

int AppTextArea::lineHeight() const
{
    return QFontMetrics(editor_->font()).lineSpacing();
}

int AppTextArea::visibleLines() const
{
    return (frame_->height() - 2 * kVerticalPadding - 4) / std::max(lineHeight(), 1);
}

void AppTextArea::updateHeight()
{
    // Lines as laid out at the current width, wrapped lines included.
    int lines = 0;
    // A block that is not laid out yet reports 0 lines and is counted as one.
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(block.layout() ? block.layout()->lineCount() : 1, 1);
    lines = std::max(lines, minimumLines());
    // The minimum wins over a smaller maximum: with maxLines 3 and the default minimum of 4, the
    // box stays at 4 lines.
    if (options_.maxLines)
        lines = std::min(lines, std::max(*options_.maxLines, minimumLines()));
    // At a line height of 20, 4 lines give 4 * 20 + 16 + 4 = 100, and visibleLines reverses it:
    // (100 - 16 - 4) / 20 = 4.
    frame_->setFixedHeight(lines * lineHeight() + 2 * kVerticalPadding + 4);
}

void AppTextArea::onContentsChanged()
{
    if (applying_)
        return;
    QString value = editor_->toPlainText();
    QTextCursor cursor = editor_->textCursor();
    TextEditingValue edited{value, cursor.anchor(), cursor.position()};
    const TextEditingValue proposed = edited;
    for (const auto &formatter : formatters_)
        edited = formatter->formatEditUpdate(TextEditingValue::collapsedAtEnd(lastText_), edited);
    // An edit that goes over the limit is dropped whole, not cut to fit: with a limit of 5 and
    // "abcd" in place, pasting "xyz" gives 7 characters and brings back "abcd" with the cursor at
    // the end.
    if (options_.maxLength && edited.text.size() > *options_.maxLength) {
        // Over the limit: keep what was there before this edit.
        edited = TextEditingValue::collapsedAtEnd(lastText_.left(*options_.maxLength));
    }
    // Written back only on a difference, because setPlainText resets the cursor and the undo
    // history.
    if (!(edited == proposed)) {
        applying_ = true;
        editor_->setPlainText(edited.text);
        QTextCursor c = editor_->textCursor();
        // The anchor goes first and the second call keeps it, which rebuilds the selection;
        // clamping keeps both positions inside the new text.
        c.setPosition(std::clamp(edited.selectionBase, 0, int(edited.text.size())));
        c.setPosition(std::clamp(edited.selectionExtent, 0, int(edited.text.size())),
                      QTextCursor::KeepAnchor);
        editor_->setTextCursor(c);
        applying_ = false;
    }
    lastText_ = edited.text;
    updateHeight();
    Q_EMIT textChanged(lastText_);
}

QString AppTextArea::text() const
{
    return editor_->toPlainText();
}

void AppTextArea::setText(const QString &text)
{
    applying_ = true;
    editor_->setPlainText(text);
    applying_ = false;
    lastText_ = text;
    updateHeight();
}

} // namespace common
