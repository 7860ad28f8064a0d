#pragma once

#include "features/features_namespace.h"
#include "features/parameters/models/recipe_value_view.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace features::parameters {

// A recipe slot on the thickness rules page: a badge saying fixed or by volume, then the
// thickness or one line per volume band, or a placeholder for a slot without a value. Tapping
// it opens the slot's editor.
class RecipeValueCell : public QWidget {
    Q_OBJECT

public:
    RecipeValueCell(RecipeValueView view, std::function<void()> onTap, QWidget *parent = nullptr);

    const RecipeValueView &view() const { return view_; }
    // The badge's text, empty for a slot without a value.
    QString badgeText() const;
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RecipeValueView view_;
    std::function<void()> onTap_;
    QLabel *badge_ = nullptr;
    bool pressed_ = false;
};

} // namespace features::parameters
