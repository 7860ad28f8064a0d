#pragma once

#include "features/features_namespace.h"
#include "ui/theme/box_decoration.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace features::offers {

// The frame of every card on the price adjustment screen: an upper-case caption (with an
// optional badge at its right edge) above the content in the shared bordered list card.
class PaSectionPanel : public QWidget {
    Q_OBJECT

public:
    // `decoration` is asked for the card's look whenever it paints; without it the shared card
    // decoration of the current theme.
    PaSectionPanel(const QString &titleKey, QWidget *content, QWidget *badge = nullptr,
                   std::function<BoxDecoration()> decoration = {}, QWidget *parent = nullptr);

    QString titleText() const;
    QWidget *content() const { return content_; }
    QWidget *badge() const { return badge_; }
    QWidget *card() const;

private:
    class Card;

    QWidget *content_;
    QWidget *badge_;
    Card *card_;
    QLabel *title_;
};

} // namespace features::offers
