#pragma once
#include "ui/ui_namespace.h"


class QWidget;

namespace ui {

class AppNavigator;

// Builds the application's root navigator inside `parent`: registered with NavigationService,
// with the observer that drops the keyboard focus after routes leave.
AppNavigator *createRootNavigator(QWidget *parent);

} // namespace ui
