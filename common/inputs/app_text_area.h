#pragma once

#include "common/common_namespace.h"
#include "common/inputs/app_text_input_types.h"
#include "common/utils/text_input_formatter.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace common {

class VyrelFieldFrame;

// The multi-line input of notes, announcements and reasons. It starts at its minimum number of
// lines (4 unless told) and grows with the text up to its maximum (unbounded unless told), then
// scrolls. Text typed beyond the maximum length is not taken.
class AppTextArea : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString label;
        QString hint;
        bool enabled = true;
        AppTextCapitalization capitalization = AppTextCapitalization::none;
        std::vector<std::shared_ptr<TextInputFormatter>> inputFormatters;
        std::optional<int> maxLength;
        std::optional<int> maxLines;
        std::optional<int> minLines;
        AppTextInputAction inputAction = AppTextInputAction::none;
    };

    explicit AppTextArea(Options options, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return editor_; }
    QString text() const;
    void setText(const QString &text);

    // The caller's formatters, with an upper-case formatter added for all-capitals input.
    std::vector<std::shared_ptr<TextInputFormatter>> resolvedInputFormatters() const;

    int minimumLines() const { return options_.minLines.value_or(4); }
    std::optional<int> maximumLines() const { return options_.maxLines; }
    // Lines the box is tall enough for right now.
    int visibleLines() const;

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void applyStyle();
    void onContentsChanged();
    void updateHeight();
    int lineHeight() const;

    Options options_;
    std::vector<std::shared_ptr<TextInputFormatter>> formatters_;
    QLabel *label_ = nullptr;
    QPlainTextEdit *editor_;
    VyrelFieldFrame *frame_;
    QString lastText_;
    bool applying_ = false;
};

} // namespace common
