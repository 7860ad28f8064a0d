#pragma once

#include "ui/theme/box_decoration.h"
#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// Colours that screens paint themselves, each for the dark flag.
class AppUiColorConstants {
public:
    struct BorderSide {
        QColor color;
        qreal width = 0;
        bool operator==(const BorderSide &) const = default;
    };

    static QColor textHint(bool dark);
    static QColor groupedListDivider(bool dark);
    static QColor primaryButtonDisabledBg(bool dark);
    static QColor primaryButtonDisabledFg(bool dark);
    static BorderSide cardBorderSide(bool dark);
    static BoxDecoration cardDecoration(bool dark, bool withBorder = true);
    // The bright accent of spinners, links and the selected navigation entry.
    static QColor accentInk(bool dark);
    // The text of a link or a text button: the primary colour in the light theme; in the dark
    // theme the primary lifted so it reads on the page and on a card (4.5 : 1).
    static QColor linkInk(bool dark);
    // The ring around the control that has the keyboard focus.
    static QColor focusRing(bool dark);
    // The accent as the text and outline of a selected chip or a mode badge on a card: the dark
    // theme's saturated accent is lifted to stay legible there.
    static QColor accentLabelInk(bool dark);
    // The faint accent ground of a mode badge.
    static QColor accentBadgeFill(bool dark);
    static QColor navActiveFg(bool dark);
    static QColor navInactiveFg(bool dark);
    // The faint line between a side navigation surface and the content.
    static QColor navEdgeLine(bool dark);
    // The check mark of a selected list row: the light theme's navy ink; in the dark theme, where
    // navy would vanish into the background, the colour of the row's title (`title`).
    static QColor selectedRowMark(bool dark, const QColor &title);
    // A status line: a little lighter than the muted text in the dark theme, a little darker in
    // the light one, so it reads as secondary without fading into the page.
    static QColor statusText(bool dark);
    // The product name on the splash and its progress indicator: full white or full black.
    static QColor contrastInk(bool dark);
    // The outline of a notice that something went wrong, and a destructive button's spinner.
    static QColor alertBorder(bool dark);
    static QColor destructiveInk(bool dark);

    // The resting tone of a loading placeholder, under its moving sheen.
    static QColor skeletonBase(bool dark);
    // The toast is the opposite of the page: light in the dark theme, dark in the light theme.
    static QColor snackBarBackground(bool dark);
    static QColor snackBarBorder(bool dark);
    static QColor snackBarText(bool dark);
    // The toast's two shadows: a wide one below it and a tight one under its edge.
    static QColor snackBarFarShadow();
    static QColor snackBarNearShadow();
    // The icons of the toast kinds; the same on both grounds.
    static QColor snackBarInfoIcon();
    static QColor snackBarWarningIcon();
    static QColor snackBarAlertIcon();
    // The red of input errors: the current theme's error text.
    static QColor inputError();
    // The outline button's fill while hovered or pressed in the dark theme (the light theme
    // darkens the card colour instead).
    static QColor darkOutlineButtonHoverFill();
    // The dimmed window behind a sheet.
    static QColor sheetScrim();
    // The outline that sets a sheet or a dialog off from the dimmed page: in the dark theme the
    // page colour of a sheet is all but the page's own, so its edge is drawn at 3 : 1.
    static QColor sheetEdge(bool dark);
    // A PDF page: white paper with a soft dark shadow, whatever the theme.
    static QColor pdfPaper();
    static QColor pdfPageShadow();
    // The crop editor: a dark stage in both themes, the image outside the frame dimmed, and the
    // spinner light on the stage.
    static QColor cropStage();
    static QColor cropOutsideFrame();
    static QColor cropSpinner();
    // The configurator's shared picture: always light, on a pale grey ground with dark ink.
    static QColor sharePictureBackground();
    static QColor sharePictureInk();
    // The popup menu's shadow, painted as `layers` rings: ring `layer` of them, 1 the outermost;
    // the rings stack, so the shadow darkens toward the panel.
    static QColor popupMenuShadow(int layer, int layers);
    // The soft shadows under the round floating badges of lists.
    static QColor refreshBadgeShadow();
    static QColor scrollToTopShadow();

    // The configurator's small captions and its key figures (the installation space, the
    // sheet thicknesses).
    static QColor configuratorCaption(bool dark);
    static QColor configuratorFigure(bool dark);

    // The configurator's price pieces: the rate chip beside a currency selector (full white in
    // the dark theme, a deep navy in the light one; its fill is the same ink, faded).
    static QColor exchangeRateBadgeAccent(bool dark);
    static QColor exchangeRateBadgeFill(bool dark);
    // The amber notice that replaces the price of a tank too tall for its footprint.
    static QColor priceWarningFill(bool dark);
    static QColor priceWarningBorder(bool dark);
    static QColor priceWarningInk(bool dark);
    // The red chip of an official project.
    static QColor officialBadgeInk(bool dark);
    static QColor officialBadgeFill(bool dark);
    static QColor officialBadgeBorder(bool dark);
    // The bill-of-materials table: card ground (header and even rows), the stripe of odd rows,
    // and the lines above and below the item rows.
    static QColor bomCardBackground(bool dark);
    static QColor bomStripe(bool dark);
    static QColor bomEdgeLine(bool dark);

    // The price-adjustment screen: the red of a price below cost and of an excluded service, and
    // the green of a payment-type discount and of the manual price's active badge; each with a
    // faint fill and a border for the tinted boxes that carry it. The inks follow the current
    // theme, deep enough to read on their fill.
    static QColor adjustmentAlertInk();
    static QColor adjustmentAlertFill(bool dark);
    static QColor adjustmentAlertBorder(bool dark);
    static QColor adjustmentPositiveInk();
    static QColor adjustmentPositiveFill(bool dark);
    static QColor adjustmentPositiveBorder(bool dark);
    // A user's avatar: the eight grounds its initials are drawn on (index 0 to 7), the white of
    // the initials, the ring around it when no ring colour is given, and the disc and spinner
    // over it while a new photo is being prepared.
    static QColor profileInitialsBackground(int index);
    static constexpr int profileInitialsBackgroundCount = 8;
    static QColor profileInitialsInk();
    static QColor profileAvatarRing(bool dark);
    static QColor profileAvatarBusyScrim();
    static QColor profileAvatarBusySpinner();
    // The switch's glassy thumb.
    struct SwitchColors {
        QColor thumb;
        // The tone the thumb shades toward at its bottom.
        QColor thumbShade;
        // The white the track brightens toward and the thumb's gloss starts from.
        QColor sheen;
        QColor thumbShadow;
        QColor thumbOutline;
        // The thin inner rim of the thumb.
        QColor thumbRim;
    };
    static SwitchColors switchColors(bool dark);
};

} // namespace ui
