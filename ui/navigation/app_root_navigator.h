#pragma once

class AppNavigator;
class QWidget;

// Builds the application's root navigator inside `parent`: registered with NavigationService,
// with the observer that drops the keyboard focus after routes leave.
AppNavigator *createRootNavigator(QWidget *parent);
