#pragma once

#include "ui/ui_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace ui {

// The header of pushed pages: an optional back action, the title (with an optional subtitle
// under it) and the page's actions at the end.
class AppNestedPageHeader : public QWidget {
    Q_OBJECT

public:
    AppNestedPageHeader(const QString &title, const std::optional<QString> &subtitle,
                        const QList<QWidget *> &actions = {}, bool showBack = true,
                        std::function<void()> onBack = nullptr, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    QWidget *backAction() const { return back_; }

private:
    void applyColors();

    QLabel *title_;
    QLabel *subtitle_ = nullptr;
    QWidget *back_ = nullptr;
};

} // namespace ui
