/*
 * Edits a thickness that is either one fixed value or a value per volume band. The state lives in
 * model_, and the widgets are a view of it. Changes of structure, such as switching the mode or
 * adding or removing a band, go through rebuild(), which replaces the whole content; typed
 * thresholds and picked thicknesses only update the model and call refreshState(). save()
 * validates the current fields and pickers and closes the route with the resulting
 * VolumeAwareThickness, while cancel closes it with an invalid QVariant.
 */
#include "features/features_namespace.h"
#include "features/parameters/widgets/volume_thickness_editor_sheet.h"

#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/sheets/app_form_sheet.h"
#include "common/widgets/sheets/app_form_sheet_frame.h"
#include "core/localization/label_translation.h"
#include "features/parameters/utils/thickness_rules_format.h"
#include "features/parameters/widgets/inline_thickness_picker.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace features::parameters {

namespace {

constexpr char32_t kDeleteGlyph = 0xE872;
constexpr int kThresholdFieldWidth = 160;
constexpr qreal kCardRadius = 12;
constexpr qreal kTileRadius = 10;
constexpr qreal kSelectedTileFillAlpha = 0.10;

QString titleCase(const QString &key)
{
    return LabelTranslation::translateTitleCase(key);
}

// The text may be empty: the range captions in stepCard() start that way and are filled by
// refreshState().
QLabel *caption(const QString &text, int size, int weight, QColor VyrelColorScheme::*role)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    VyrelThemeScope::followTheme(label, [label, size, weight] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(size).withWeight(weight).font());
    });
    VyrelThemeScope::colorLabel(label, role);
    return label;
}

// A rounded frame drawn in the theme's colours; a selected tile is drawn in the accent colour
// with a thicker border.
class OutlinedBox : public QAbstractButton {
public:
    // The selection is fixed for the life of the box; switching modes creates new tiles. A theme
    // change needs just a repaint, since the colours are looked up while painting.
    explicit OutlinedBox(bool selected, qreal radius, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , selected_(selected)
        , radius_(radius)
    {
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

    // The size follows the layout inside the box. Without one, the invalid QSize states no
    // preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VyrelColorScheme &colors = VyrelThemeScope::current().colors;
        const QColor accent = AppUiColorConstants::accentInk(VyrelThemeScope::isDark());
        const qreal border = selected_ ? 2 : 1;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The pen is centred on the path, so the path is inset by half the border to keep the
        // stroke inside the widget. With a border of 2 and a width of 100, the path runs from 1 to
        // 99 and the stroke covers 0 to 2 and 98 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), radius_, radius_);
        // A selected box gets the accent at 10% opacity in place of the background colour, so
        // whatever lies behind it shows through the tint.
        QColor fill = colors.background;
        if (selected_) {
            fill = accent;
            fill.setAlphaF(kSelectedTileFillAlpha);
        }
        p.fillPath(shape, fill);
        p.setPen(QPen(selected_ ? accent : colors.border, border));
        p.drawPath(shape);
    }

private:
    bool selected_;
    qreal radius_;
};

// The compact delete button of a middle band.
class RemoveBandButton : public QAbstractButton {
public:
    explicit RemoveBandButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
        VyrelThemeScope::followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The glyph is drawn at 18 within the fixed 32 by 32 button, which leaves a click area
        // larger than the icon.
        AppDuziva::paint(p, QRectF(rect()), AppIconData::duziva(kDeleteGlyph), 18,
                         AppUiColorConstants::destructiveInk(VyrelThemeScope::isDark()));
    }
};

} // namespace

VolumeThicknessEditorSheet::VolumeThicknessEditorSheet(QList<double> options, VolumeAwareThickness current,
                                                       QString languageCode, QWidget *parent)
    : QWidget(parent)
    , model_(std::move(options), std::move(current), std::move(languageCode))
{
    setObjectName(QStringLiteral("volumeThicknessEditorSheet"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    // Save and cancel stay outside body_ and so survive a rebuild(); show() hands them to the
    // frame.
    save_ = new AppLoadingPrimaryButton(false, [this] { save(); }, titleCase(QStringLiteral("save")));
    save_->setObjectName(QStringLiteral("volumeThicknessSave"));
    cancel_ = new AppSecondaryButton([this] { AppNavigator::popRouteOf(this, QVariant()); },
                                     titleCase(QStringLiteral("cancel")), std::nullopt, false, true);
    cancel_->setObjectName(QStringLiteral("volumeThicknessCancel"));
    // Comes last because rebuild() ends in refreshState(), which uses save_.
    rebuild();
}

QFuture<QVariant> VolumeThicknessEditorSheet::show(QWidget *context, QList<double> options,
                                                   VolumeAwareThickness current, QString languageCode)
{
    return AppFormSheet::show(context, [options, current, languageCode](QWidget *) -> QWidget * {
        auto *sheet = new VolumeThicknessEditorSheet(options, current, languageCode);
        return new AppFormSheetFrame(titleCase(QStringLiteral("thickness_rules_sheet_title")), sheet,
                                     {sheet->saveButton(), sheet->cancelButton()});
    });
}

void VolumeThicknessEditorSheet::setByVolume(bool byVolume)
{
    // Clicking the tile that is already selected leaves the current fields in place instead of
    // recreating them.
    if (model_.byVolume() == byVolume)
        return;
    model_.setByVolume(byVolume);
    rebuild();
}

void VolumeThicknessEditorSheet::addMiddleTier()
{
    model_.addMiddleTier();
    rebuild();
}

// The callbacks of a card hold its band index by value, so the cards are recreated after a
// removal. When band 1 goes, the former band 2 has to answer to index 1.
void VolumeThicknessEditorSheet::removeTier(qsizetype band)
{
    model_.removeTier(band);
    rebuild();
}

void VolumeThicknessEditorSheet::save()
{
    // Guards direct calls; the button itself is disabled by refreshState() in the same case.
    if (!model_.canSave())
        return;
    bool valid = true;
    // validate() stands to the left of && so that it runs even after an earlier failure. With the
    // operands swapped, the first invalid field would keep the later ones from showing their
    // messages.
    for (AppLabeledTextField *field : thresholdFields_)
        valid = field->validate() && valid;
    for (InlineThicknessPicker *picker : pickers_)
        valid = picker->validate() && valid;
    const std::optional<VolumeAwareThickness> result = model_.result();
    // A missing result also keeps the sheet open, even if the fields and pickers have passed.
    if (!valid || !result)
        return;
    AppNavigator::popRouteOf(this, QVariant::fromValue(*result));
}

QWidget *VolumeThicknessEditorSheet::modeTile(const QString &key, bool byVolume)
{
    const bool selected = model_.byVolume() == byVolume;
    auto *tile = new OutlinedBox(selected, kTileRadius);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setObjectName(byVolume ? QStringLiteral("volumeModeTile") : QStringLiteral("fixedModeTile"));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *label = caption(titleCase(key), 13, selected ? 700 : 500, &VyrelColorScheme::foreground);
    label->setAlignment(Qt::AlignCenter);
    if (selected) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppUiColorConstants::accentInk(VyrelThemeScope::isDark()));
        label->setPalette(palette);
    }
    // Lets the mouse through to the tile, whose clicked signal performs the switch.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    // The tile rebuilds the sheet, so the switch runs after the click has finished.
    connect(tile, &QAbstractButton::clicked, this, [this, byVolume] {
        QTimer::singleShot(0, this, [this, byVolume] { setByVolume(byVolume); });
    });
    return tile;
}

// Builds the card of one band. Step i is the upper limit of band i, and the last band has no upper
// limit. With two steps, band 0 runs from 0 to step 0, band 1 from step 0 to step 1, and band 2
// lies above step 1.
QWidget *VolumeThicknessEditorSheet::stepCard(qsizetype band)
{
    const qsizetype steps = model_.steps().size();
    const QString language = model_.languageCode();
    auto *card = new OutlinedBox(false, kCardRadius);
    card->setObjectName(QStringLiteral("volumeStepCard"));
    // The box is a button by type, but the card has no click action, so it is kept out of keyboard
    // focus.
    card->setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->addWidget(caption(titleCase(QStringLiteral("thickness_rules_sheet_col_volume")), 12, 700,
                              &VyrelColorScheme::mutedForeground),
                      1);
    if (model_.canRemoveBand(band)) {
        auto *remove = new RemoveBandButton;
        remove->setObjectName(QStringLiteral("volumeBandRemove"));
        remove->setToolTip(LabelTranslation::translate(QStringLiteral("thickness_rules_volume_remove_tier")));
        connect(remove, &QAbstractButton::clicked, this, [this, band] {
            // Deferred like the mode switch, because removeTier() discards the card that holds
            // this button. With `this` as context, the call is dropped if the sheet is destroyed
            // first.
            QTimer::singleShot(0, this, [this, band] { removeTier(band); });
        });
        header->addWidget(remove);
        removeButtons_.append(remove);
    }
    column->addLayout(header);

    // Captures by reference, which is fine because it is called only within this function. The
    // callbacks it installs outlive the call, so they copy `language` and `step`.
    const auto thresholdField = [&](qsizetype step, const QString &prefix) {
        AppLabeledTextField::Options options;
        options.keyboardType = AppKeyboardType::numberDecimal;
        options.textAlignment = Qt::AlignRight;
        options.prefixText = prefix;
        options.suffixText = QStringLiteral(" m³");
        options.errorsAreTranslationKeys = true;
        options.validator = [language](const QString &text) {
            return ThicknessRulesFormat::positiveValidator(text, language);
        };
        // Updates the model without a rebuild, so the field being typed in stays in place. Range
        // captions in other cards that quote this threshold are refreshed too.
        options.onChanged = [this, step](const QString &text) {
            model_.setThresholdText(step, text);
            refreshState();
        };
        auto *field = new AppLabeledTextField(options);
        field->setObjectName(QStringLiteral("volumeThresholdField"));
        field->setText(model_.steps().at(step).threshold);
        field->setFixedWidth(kThresholdFieldWidth);
        thresholdFields_.append(field);
        return field;
    };
    // Reads step 0, so volume mode needs at least one step in the model.
    if (band == 0) {
        column->addWidget(thresholdField(0, QStringLiteral("0 – ")), 0, Qt::AlignLeft);
    } else if (band < steps) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *from = caption(QString(), 13, 500, &VyrelColorScheme::foreground);
        // The lower limit of a middle band is the threshold of the step before it: band 1 quotes
        // step 0.
        rangeLabels_.append({from, band - 1});
        row->addWidget(from);
        row->addWidget(thresholdField(band, QStringLiteral("– ")));
        row->addStretch(1);
        column->addLayout(row);
    } else {
        auto *above = caption(QString(), 14, 700, &VyrelColorScheme::foreground);
        above->setObjectName(QStringLiteral("volumeRangeAbove"));
        // A negative entry marks an "above" caption and encodes its step as -step - 1. With two
        // steps the value is -2, which refreshState() turns back into step 1, the last one.
        rangeLabels_.append({above, -(steps)});
        column->addWidget(above);
    }

    column->addWidget(caption(titleCase(QStringLiteral("thickness_rules_sheet_col_thickness")), 12, 700,
                              &VyrelColorScheme::mutedForeground));
    auto *picker = new InlineThicknessPicker(
        model_.options(), language, [this, band] { return model_.bandMmText(band); },
        [this, band](double mm) {
            model_.setBandMm(band, mm);
            // Has the pickers of all bands, this one included, read their text from the model
            // again after the change.
            for (InlineThicknessPicker *other : pickers_)
                other->refresh();
            refreshState();
        });
    pickers_.append(picker);
    column->addWidget(picker);
    return card;
}

void VolumeThicknessEditorSheet::rebuild()
{
    // These lists point into the content that is about to be discarded. They are emptied first so
    // that save() and refreshState() find only widgets of the new content.
    thresholdFields_.clear();
    pickers_.clear();
    removeButtons_.clear();
    rangeLabels_.clear();
    add_ = nullptr;
    // Null on the first call, from the constructor. Later the old content leaves the layout and is
    // hidden at once, but is deleted only when control returns to the event loop, so a widget
    // still handling an event is not destroyed under it.
    if (content_) {
        body_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    fixedTile_ = modeTile(QStringLiteral("thickness_rules_sheet_mode_fixed"), false);
    volumeTile_ = modeTile(QStringLiteral("thickness_rules_sheet_mode_volume"), true);
    tiles->addWidget(fixedTile_, 1);
    tiles->addWidget(volumeTile_, 1);
    column->addLayout(tiles);

    // Fixed mode has a single picker and no threshold fields, so save() has just that picker to
    // validate.
    if (!model_.byVolume()) {
        auto *picker = new InlineThicknessPicker(
            model_.options(), model_.languageCode(), [this] { return model_.fixedText(); },
            [this](double mm) {
                model_.setFixedMm(mm);
                refreshState();
            });
        pickers_.append(picker);
        column->addWidget(picker);
    } else {
        for (qsizetype band = 0; band < model_.bandCount(); ++band)
            column->addWidget(stepCard(band));
        // The add button is part of the content that addMiddleTier() replaces, hence the deferred
        // call here as well.
        auto *add = new ParametersAddButton(titleCase(QStringLiteral("thickness_rules_bucket_add_middle")),
                                            [this] { QTimer::singleShot(0, this, [this] { addMiddleTier(); }); });
        add->setObjectName(QStringLiteral("volumeBandAdd"));
        add_ = add;
        column->addWidget(add);
    }
    body_->addWidget(content_);
    // Fills the range captions, which were created empty, and sets the save button for the new
    // content.
    refreshState();
}

void VolumeThicknessEditorSheet::refreshState()
{
    for (const auto &[label, step] : rangeLabels_) {
        // Zero and above is a step index for a "from" caption; a negative value is decoded with
        // -step - 1, so -1 means step 0 and -3 means step 2. The number replaces {v} after
        // translation, which lets a language place it anywhere in the phrase.
        if (step >= 0) {
            label->setText(LabelTranslation::translate(QStringLiteral("thickness_rules_sheet_range_from"))
                               .replace(QStringLiteral("{v}"), model_.formattedThreshold(step)));
        } else {
            label->setText(LabelTranslation::translate(QStringLiteral("thickness_rules_sheet_range_above"))
                               .replace(QStringLiteral("{v}"), model_.formattedThreshold(-step - 1)));
        }
    }
    save_->setEnabled(model_.canSave());
}

} // namespace features::parameters
