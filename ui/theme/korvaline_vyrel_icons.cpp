#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/ui_namespace.h"

namespace ui {

namespace {

struct Row {
    char32_t app;
    char32_t font;
    bool outlined;
};

// Application code point -> Material Design Icons code point.
constexpr Row kDuzivaRows[] = {
    // Shell destinations: plain (not selected) and filled (selected).
    {0xE1AA, 0xF224, false}, // quotes: file outline
    {0xF1AA, 0xF219, false}, // quotes: file with text
    {0xE375, 0xF14D, false}, // orders: clipboard outline
    {0xF375, 0xF14E, false}, // orders: clipboard with text
    {0xE416, 0xF1A7, false}, // configurator: cube outline
    {0xF416, 0xF1A6, false}, // configurator: cube
    {0xE0EE, 0xF41F, false}, // reports: bars
    {0xF0EE, 0xF420, false}, // reports: bars in a box
    {0xE40B, 0xF493, true},  // settings: cog outline
    {0xF40B, 0xF493, false}, // settings: cog
    // Kit roles.
    {0xE5BB, 0xF12C, false}, // check mark
    {0xE522, 0xF028, false}, // alert (form errors, failure toasts)
    {0xE3DA, 0xF208, false}, // show password
    {0xE3DB, 0xF209, false}, // hide password
    {0xE553, 0xF1DC, false}, // resize handle, up and down
    {0xE537, 0xF1DD, false}, // resize handle, left and right
    {0xE011, 0xF450, false}, // progress spinner
    {0xE60E, 0xF009, false}, // avatar placeholder
    {0xE5A4, 0xF156, false}, // close / clear
    // Toasts.
    {0xE547, 0xF2FC, false}, // info
    {0xE524, 0xF026, false}, // warning
    // Platform actions.
    {0xE569, 0xF497, false}, // share
    // Lists, search boxes and shortcut rows.
    {0xE3C7, 0xF349, false}, // search
    {0xE50F, 0xF159, false}, // clear the search text
    {0xE06B, 0xF450, false}, // pull to refresh
    {0xE053, 0xF142, false}, // shortcut row chevron
    {0xE152, 0xF236, false}, // list filter trigger: funnel of lines
    {0xE0E1, 0xF0ED, false}, // the orders tab's link to the assembly plan: calendar
    // The configurator.
    {0xE326, 0xF279, false}, // bill of materials: a bulleted list
    // Error dialog, connectivity overlay and update dialog.
    {0xE513, 0xF18F, false}, // copy
    {0xE6A8, 0xF164, false}, // back end out of reach: cloud crossed out
    {0xE010, 0xF450, false}, // try again
    {0xE084, 0xF1DA, false}, // update
    {0xE145, 0xF415, false}, // add: plus
    {0xE872, 0xF1C0, true},  // delete: bin outline
    // The organisation settings shortcuts and the recipient rows.
    {0xE0BE, 0xF1F0, false}, // e-mail: envelope outline
    {0xE0AF, 0xF1D7, false}, // company: office building
    {0xE3C9, 0xF3EB, false}, // edit: pencil
    {0xE163, 0xF48A, false}, // send
    // Profile photos.
    {0xE3F4, 0xF2E9, false}, // choose a photo: a picture
    {0xE3B0, 0xF100, false}, // the photo's edit badge: a camera
    {0xE7FD, 0xF004, false}, // no photo and no name: a person
    // Record access lists.
    {0xEF66, 0xF015, false}, // revoke access: person with a cross
    // Settings home entries.
    {0xE7EF, 0xF00E, false}, // users: two people
    {0xE429, 0xF62E, false}, // pricing parameters: sliders
    {0xE1A1, 0xF3D7, false}, // raw materials: a closed package
    {0xE869, 0xF5B7, false}, // services: a wrench
    {0xE7F5, 0xF09C, false}, // notification preferences: bell outline
    {0xEF49, 0xF0E6, false}, // announcements: bullhorn
    {0xE84E, 0xF2E6, false}, // accessibility: a person
    {0xE88F, 0xF2FD, false}, // about: information outline
    {0xE9BA, 0xF343, false}, // sign out
    {0xE897, 0xF341, false}, // password: lock outline
    // the order's actions and its production stages
    {0xE86C, 0xF5E0, false}, // approve, a completed stage: check in a circle
    {0xE14B, 0xF512, false}, // reject: thumb down
    {0xE5C9, 0xF15A, false}, // cancel: cross in a circle
    {0xE042, 0xF06F, false}, // reactivate: restore
    {0xE034, 0xF3E6, false}, // put on hold: pause in a circle
    {0xE037, 0xF40D, false}, // release the hold: play in a circle
    {0xE166, 0xF54C, false}, // undo the last stage
    {0xE935, 0xF0ED, false}, // a date: calendar
    {0xE873, 0xF219, false}, // the linked offer: a document
    {0xE8F9, 0xF5B7, false}, // work order: a wrench
    {0xE227, 0xF0EC, false}, // accounting: calculator
    {0xE8B5, 0xF2DA, false}, // a pending revision: history
    {0xE425, 0xF51F, false}, // the current stage: hourglass
    {0xE836, 0xF43D, false}, // a stage still to come: empty circle
};

// The toolkit's built-in icons are addressed by the font's own code points.
constexpr char32_t kBuiltinChevronDown = 0xF140;
constexpr char32_t kBuiltinChevronLeft = 0xF141;
constexpr char32_t kBuiltinChevronRight = 0xF142;
constexpr char32_t kBuiltinChevronUp = 0xF143;
constexpr char32_t kBuiltinBackArrow = 0xF04D;

} // namespace

QString KorvalineVyrelIcons::fontFamily()
{
    return QStringLiteral("Material Design Icons");
}

AppIconData KorvalineVyrelIcons::duziva(Role role)
{
    switch (role) {
    case Role::check: return AppIconData::duziva(0xE5BB);
    case Role::chevronDown: return AppIconData::builtin(kBuiltinChevronDown);
    case Role::chevronLeft: return AppIconData::builtin(kBuiltinChevronLeft);
    case Role::chevronRight: return AppIconData::builtin(kBuiltinChevronRight);
    case Role::chevronUp: return AppIconData::builtin(kBuiltinChevronUp);
    case Role::alert: return AppIconData::duziva(0xE522);
    case Role::showPassword: return AppIconData::duziva(0xE3DA);
    case Role::hidePassword: return AppIconData::duziva(0xE3DB);
    case Role::resizeUpDown: return AppIconData::duziva(0xE553);
    case Role::resizeLeftRight: return AppIconData::duziva(0xE537);
    case Role::spinner: return AppIconData::duziva(0xE011);
    case Role::avatarPlaceholder: return AppIconData::duziva(0xE60E);
    case Role::close: return AppIconData::duziva(0xE5A4);
    }
    return {};
}

AppIconData KorvalineVyrelIcons::backIcon()
{
    return AppIconData::builtin(kBuiltinBackArrow);
}

std::optional<KorvalineVyrelIcons::FontGlyph> KorvalineVyrelIcons::fontGlyphFor(
    const AppIconData &icon)
{
    if (!icon.isDuziva())
        return FontGlyph{icon.codePoint, false};
    for (const Row &row : kDuzivaRows) {
        if (row.app == icon.codePoint)
            return FontGlyph{row.font, row.outlined};
    }
    return std::nullopt;
}

} // namespace ui
