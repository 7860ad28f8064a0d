#pragma once

#include "features/features_namespace.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace features::offers {

// The floating card of suggestions under an autocomplete field: one row per suggestion, at most
// 200 px high and scrolling beyond. Neither the card nor its rows take the focus, so a press on
// them leaves it in the field.
class CreateOfferSuggestionList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxHeight = 200;
    static constexpr int kRowHeight = 40;

    CreateOfferSuggestionList(std::function<void(const QString &)> onSelected, QWidget *parent = nullptr);

    void setSuggestions(const QStringList &suggestions);
    const QStringList &suggestions() const { return suggestions_; }
    QList<QAbstractButton *> rows() const { return rows_; }
    // The height the card wants for its rows, capped.
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::function<void(const QString &)> onSelected_;
    QStringList suggestions_;
    QList<QAbstractButton *> rows_;
    QScrollArea *scroll_;
    QWidget *content_;
    QVBoxLayout *column_;
};

} // namespace features::offers
