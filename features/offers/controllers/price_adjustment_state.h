#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/price_adjustment_figures.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QProperty>
#include <QString>

#include <optional>

namespace features::calculator {
class TankConfiguratorController;
}

namespace features::offers {

// Where the price-adjustment page hands its result: the create-offer form, the save of an
// existing offer's pricing, or the save of a revision offer. The page's caller passes the edit or
// revision context itself; this state only needs to know which road it is on.
enum class PriceAdjustmentMode { newOffer, editOffer, revisionOffer };

// The working state of the price-adjustment page, free of widgets: a copy of the configurator's
// nine price adjustments that the user changes under the pricing rules, the three amount texts
// the page's fields show, and every figure the page derives from them. Money is computed in lira
// without VAT; what the user types and sees is in the display currency with VAT.
//
// Texts and fields. The state owns the three amount texts (discount amount, extra amount,
// manual price); the page's fields mirror them. Two directions, kept apart so that neither
// loops into the other:
// - field -> state: the page calls `setDiscountAmountText`, `setAmountText` or
//   `setManualPriceText` on every edit of a field. Each call stores the text and runs that
//   field's input handler, even when the text did not change. The page does not call them when
//   only the cursor or the selection moves: looking into a field changes no adjustment.
// - state -> field: when the state itself rewrites a text (a clear empties it, a language
//   change reformats it) it emits `textsChanged`. The page then copies `discountAmountText()`,
//   `amountText()` and `manualPriceText()` into its fields WITHOUT calling the setters again
//   (block the field's signals while copying). A clear runs no input handler; a language
//   reformat runs the handler of each field it rewrote before it emits.
//
// `changed` is emitted after every change of a value the page shows: the ten values, the texts,
// the saving flags, and the outside values the figures read (the configurator's currency, cost,
// volume and tier, the manager flag, the signed-in user, the VAT rate, the rates). The page
// rebuilds on it.
//
// Nothing reaches the configurator while the page is open (apart from the display currency,
// which is a shared setting) until a confirm calls `applyTempPricingToConfigurator`; the page
// calls `closePage` when it goes away, which clears the configurator's adjustments.
class PriceAdjustmentState : public QObject {
    Q_OBJECT

public:
    // Start: copies the configurator's nine adjustments, takes the first configured payment type
    // when none is set, and writes the three texts with 2 decimals in the current language.
    explicit PriceAdjustmentState(PriceAdjustmentMode mode = PriceAdjustmentMode::newOffer,
                                  QObject *parent = nullptr);
    ~PriceAdjustmentState() override;

    PriceAdjustmentMode mode() const { return mode_; }

    // --- Who is asking -----------------------------------------------------------------------
    // Whether the user is exempt from every staff floor and limit, decided at each call: with the
    // back end, the signed-in user is the root user or a manager (nobody signed in is staff); in
    // the local-only mode, the device's manager flag.
    static bool currentUserIsManager();
    bool isManager() const { return currentUserIsManager(); }

    // --- The ten values ----------------------------------------------------------------------
    double discountPercent() const { return discountPercent_; }
    double discountAmountInclVat() const { return discountAmountInclVat_; }
    double additionalMarginPercent() const { return additionalMarginPercent_; }
    double additionalAmountInclVat() const { return additionalAmountInclVat_; }
    double manualPriceInclVat() const { return manualPriceInclVat_; }
    bool isShippingExcluded() const { return isShippingExcluded_; }
    bool isAssemblyExcluded() const { return isAssemblyExcluded_; }
    QString paymentType() const { return paymentType_; }
    double paymentTypeAdjustmentPercent() const { return paymentTypeAdjustmentPercent_; }
    double rawManualPriceInclVat() const { return rawManualPriceInclVat_; }

    // --- The three amount texts --------------------------------------------------------------
    QString discountAmountText() const { return discountAmountText_; }
    QString amountText() const { return amountText_; }
    QString manualPriceText() const { return manualPriceText_; }
    // The language the three texts are written in.
    QString numberLanguageCode() const { return numberLanguageCode_; }

    // Input handlers: store the field's text and apply it (see the class comment).
    void setDiscountAmountText(const QString &text);
    void setAmountText(const QString &text);
    void setManualPriceText(const QString &text);

    // --- Activations: one adjustment at a time ------------------------------------------------
    // Each sets its own value and drops a typed manual price (even for the value 0); a value
    // above 0 also clears the other three formula adjustments. The manual price activation drops
    // nothing for 0 and clears all four for a value above 0. The counters and chips of the
    // discount and margin cards call the percent activations; controls that set a percent without
    // activating it (minus buttons, reset chips) call `setDiscountPercent` /
    // `setAdditionalMarginPercent`, which clear nothing. The amount and manual activations leave
    // the texts alone: the page drives those three through the text setters, whose handlers
    // call them.
    void onDiscountPercentActivated(double value);
    void onDiscountAmountActivated(double value);
    void onAdditionalMarginActivated(double value);
    void onAdditionalAmountActivated(double value);
    void onManualPriceActivated(double value);
    void setDiscountPercent(double value);
    void setAdditionalMarginPercent(double value);

    // --- Clears ------------------------------------------------------------------------------
    // The amount clears empty their field's text (emitting `textsChanged`) without running its
    // input handler; the clear buttons of the three amount fields call them directly.
    void clearDiscountPercent();
    void clearDiscountAmount();
    void clearAdditionalMargin();
    void clearAdditionalAmount();
    void clearManualPrice();
    // `clearManualPrice` only while the manual price text is not empty.
    void clearManualPriceIfNotEmpty();
    bool hasActivePriceAdjustments() const;
    // Clears discount, margin, both amounts and the manual price when any is active; exclusions
    // and the payment type stay.
    void resetPriceAdjustments();

    // --- Services, payment type, currency ----------------------------------------------------
    // The service switches: set the exclusion and drop a typed manual price.
    void setShippingExcluded(bool excluded);
    void setAssemblyExcluded(bool excluded);
    // Nothing when both equal the current ones; otherwise sets them and resets the adjustments.
    void onPaymentTypeSelected(const QString &label, double percent);
    // Nothing when `code` is the current display currency. Otherwise stores it in the settings
    // (and the device's preferences), then resets the adjustments: amounts typed in one currency
    // are never carried into another. A failed write reaches the awaiting caller and leaves the
    // typed amounts in place.
    QCoro::Task<void> onDisplayCurrencyChanged(QString code);

    // --- An edited offer's stored price ------------------------------------------------------
    // Set by the page when an edit starts from a price other than the offer's own; the screen
    // shows both until the page closes.
    const std::optional<OfferPriceChange> &offerPriceChange() const { return offerPriceChange_; }
    void setOfferPriceChange(std::optional<OfferPriceChange> change);

    // --- Saving flags (the edit and revision saves set them) --------------------------------
    bool isSavingEditedOffer() const { return isSavingEditedOffer_; }
    bool isSavingRevisionOffer() const { return isSavingRevisionOffer_; }
    void setSavingEditedOffer(bool saving);
    void setSavingRevisionOffer(bool saving);
    bool isSaving() const { return isSavingEditedOffer_ || isSavingRevisionOffer_; }
    // The confirm button's enabled state: every text valid and no save running.
    bool canConfirm() const { return isAllValid() && !isSaving(); }

    // --- Figures: lira without VAT ----------------------------------------------------------
    // The list price: full cost with the tier margin, less the excluded services at cost.
    double catalogBasePriceTl() const;
    // The list price after the payment type's adjustment.
    double adjustedBasePriceTl() const;
    // The cost: full cost less the excluded services.
    double previewCostTl() const;
    // Staff: a formula price below cost becomes the cost. Managers: unchanged.
    double applyStaffCostFloor(double priceTl) const;
    // The staff floor of a manual price: the larger of `baseTl` less the tier's maximum
    // discount, and the cost.
    double staffPreviewFloorTl(double baseTl) const;

    // --- Figures: display currency ----------------------------------------------------------
    QString displayCurrency() const;
    // Lira per unit of `currency`: the rounded USD or EUR rate, 1 for anything else.
    double rateOf(const QString &currency) const;
    // 1 + VAT percent / 100.
    double vatFactor() const;
    double convertTlToDisplay(double tl, const QString &currency) const;
    double convertDisplayAmountToTl(double amount, const QString &currency) const;
    double costInDisplay(const QString &currency) const;
    // The adjusted base in `currency`.
    double resolveManualBasePriceDisplay(const QString &currency) const;
    // The lowest manual price with VAT: the cost for a manager; for staff also no lower than the
    // base less the tier's maximum discount.
    double resolveMinAllowedInclVat(const QString &currency, double baseDisplay, double vat) const;

    // --- Preview, cards and texts ------------------------------------------------------------
    // A valid positive manual price gives the typed price (staff: raised to the floor);
    // otherwise the formula of the four adjustments (staff: at least the cost).
    PriceAdjustmentPreview calculatePreviewPrices() const;
    // The formula price excl. VAT in `currency` with `discountAmountInclVat` replaced by
    // `amount`, with the staff cost floor.
    double previewExclVatForDiscountAmount(const QString &currency, double amount) const;
    PriceAdjustmentViewData buildViewData() const;
    DiscountCardLimits calculateDiscountCardLimits(const QString &amountText, const QString &currency,
                                                   bool isBelowCost, bool isDiscountAmountValid,
                                                   const QString &languageCode) const;
    ManualPriceCardLimits calculateManualPriceCardLimits(const QString &currency, bool isBelowCost,
                                                         const QString &languageCode,
                                                         const QString &manualText) const;
    // The current state's cards, for the page.
    DiscountCardLimits discountCardLimits() const;
    ManualPriceCardLimits manualPriceCardLimits() const;
    std::optional<QString> buildManualPriceComparisonText(const QString &languageCode,
                                                          std::optional<double> typed,
                                                          double baseInclVat) const;
    std::optional<QString> manualPriceErrorText(const QString &currency, const QString &languageCode,
                                                const ManualPriceCardLimits &limits) const;
    QString manualPriceMinLabel(const QString &currency, const QString &languageCode,
                                const ManualPriceCardLimits &limits) const;
    static QString currencySymbol(const QString &currency);

    // --- Validation: each looks at its field's text -----------------------------------------
    // A text is valid when empty, or when it reads as an amount of 0 or more that stays a
    // number once converted to lira (and, for staff, within the card's limit).
    bool isDiscountAmountValid() const;
    bool isAmountValid() const;
    bool isManualPriceValid() const;
    // The three texts are valid and the preview they make is a number.
    bool isAllValid() const;

    // --- Hand-over and end -------------------------------------------------------------------
    // Copies the nine values (not the raw manual price) into the configurator. Every confirm
    // calls it before it goes on.
    void applyTempPricingToConfigurator() const;
    // The page calls this when it goes away (back, after a create, an edit or a revision save):
    // the language subscription ends and, once the current event has been handled, the
    // configurator's nine adjustments go back to 0, "" and false. Safe to call twice.
    void closePage();

    // --- The floor, for the save -------------------------------------------------------------
    // The lowest unit price (lira without VAT) a staff user may store for the configurator's
    // current tank under the adjustments it holds now (after `applyTempPricingToConfigurator`):
    // the larger of the adjusted base less the tier's maximum discount and the cost. The page's
    // caps keep every route there (a discount percent or amount never passes the card's
    // maximum, a manual price never goes under its minimum), so the save checks the price it is
    // about to store against this when `currentUserIsManager()` is false, whichever route made it.
    static double minimumUnitPriceExclVatTl(const calculator::TankConfiguratorController &configurator);

Q_SIGNALS:
    void changed();
    // The state rewrote one or more of the three texts; the page copies them into its fields.
    void textsChanged();

private:
    double allowedDiscountPercent(double value) const;
    bool isComputableAmount(double amount) const;
    void onDiscountAmountChanged();
    void onAmountChanged();
    void onManualPriceChanged();
    void reformatPriceAdjustmentControllerValues(const QString &code);
    double parseOrZero(const QString &text) const;
    std::optional<double> parse(const QString &text) const;
    // The bill-of-materials total of the configurator's tank at its rounded dollar rate,
    // recomputed only when the tank, the rates or the prices change.
    double bomTotalTl() const { return bomTotalTl_.value(); }
    double formulaPriceTl(double discountAmountInclVat, const QString &currency) const;
    double cappedDiscountAmount(double amount) const;
    void connectRebuildSources();
    void updateState();

    PriceAdjustmentMode mode_;
    double discountPercent_ = 0.0;
    double discountAmountInclVat_ = 0.0;
    double additionalMarginPercent_ = 0.0;
    double additionalAmountInclVat_ = 0.0;
    double manualPriceInclVat_ = 0.0;
    bool isShippingExcluded_ = false;
    bool isAssemblyExcluded_ = false;
    QString paymentType_;
    double paymentTypeAdjustmentPercent_ = 0.0;
    double rawManualPriceInclVat_ = 0.0;

    QString discountAmountText_;
    QString amountText_;
    QString manualPriceText_;
    QString numberLanguageCode_;

    bool isSavingRevisionOffer_ = false;
    bool isSavingEditedOffer_ = false;
    bool closed_ = false;
    QMetaObject::Connection localeConnection_;
    QProperty<double> bomTotalTl_;
    std::optional<OfferPriceChange> offerPriceChange_;
};

} // namespace features::offers
