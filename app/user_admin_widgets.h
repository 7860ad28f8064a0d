#pragma once

namespace app {

// The users list and the user form live in settings; the avatar, the photo picker and the
// change-password form they show are the accounts feature's. This binds the two, for the
// application and for the screens' tests alike.
class UserAdminWidgets {
public:
    static void install();
};

} // namespace app
