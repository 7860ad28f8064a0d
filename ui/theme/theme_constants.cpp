#include "ui/theme/theme_constants.h"
#include "ui/theme/app_scroll_bar_style.h"
#include "ui/ui_namespace.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace ui {

ThemeConstants::Theme ThemeConstants::buildTheme(bool dark)
{
    Theme t;
    t.dark = dark;
    t.fontFamily = QStringLiteral("Inter");
    t.scaffoldBackground = QColor::fromRgba(dark ? 0xFF121218 : 0xFFF0F2F5);
    t.primary = QColor::fromRgba(dark ? 0xFF0858E6 : 0xFF2E4568);
    t.onPrimary = Qt::white;
    t.secondary = QColor::fromRgba(0xFF4A6289);
    t.onSecondary = Qt::white;
    t.error = QColor::fromRgba(dark ? 0xFFF97066 : 0xFFC8291D);
    t.onError = Qt::white;
    t.surface = dark ? QColor::fromRgba(0xFF1E1E28) : QColor(Qt::white);
    t.onSurface = dark ? QColor(Qt::white) : QColor::fromRgba(0xFF1A2744);
    t.divider = QColor::fromRgba(dark ? 0xFF2E2E3A : 0xFFD0D5DD);
    t.switchTrackSelected = t.primary;
    t.elevatedButtonBackground = QColor::fromRgba(dark ? 0xFF3558B8 : 0xFF2E4568);
    // The dark primary is a fill colour; as text it is lifted to read on the page.
    t.textButtonForeground = dark ? QColor::fromRgba(0xFF7C9BEA) : t.primary;
    t.inputFill = QColor::fromRgba(dark ? 0xFF16161E : 0xFFF4F6F8);
    t.inputBorder = t.divider;
    t.inputFocusedBorder = QColor::fromRgba(0xFF4A6289);
    t.labelMedium = QColor::fromRgba(dark ? 0xFF92A6D8 : 0xFF5F6673);
    t.scrollBarTrack = QColor::fromRgba(dark ? 0xFF18181F : 0xFFEBEEF2);
    t.scrollBarHandle = QColor::fromRgba(dark ? 0xFF70707F : 0xFF777E8C);
    return t;
}

const ThemeConstants::Theme &ThemeConstants::lightTheme()
{
    static const Theme theme = buildTheme(false);
    return theme;
}

const ThemeConstants::Theme &ThemeConstants::darkTheme()
{
    static const Theme theme = buildTheme(true);
    return theme;
}

void ThemeConstants::applyToApplication(bool dark)
{
    const Theme &t = dark ? darkTheme() : lightTheme();
    AppScrollBarStyle::install();
    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackground);
    p.setColor(QPalette::WindowText, t.onSurface);
    p.setColor(QPalette::Base, t.inputFill);
    p.setColor(QPalette::AlternateBase, t.surface);
    p.setColor(QPalette::Text, t.onSurface);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, t.onSurface);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, t.onPrimary);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.onSurface);
    p.setColor(QPalette::PlaceholderText, t.labelMedium);
    p.setColor(QPalette::Mid, t.divider);
    p.setColor(QPalette::Dark, t.divider);
    p.setColor(QPalette::Light, t.surface);
    QApplication::setPalette(p);

    QFont font(t.fontFamily);
    font.setPixelSize(15);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    QApplication::setFont(font);
    // A desktop's platform theme gives labels, buttons, fields and lists fonts of their own,
    // which the application's font does not replace: a label with no font of its own came out in
    // the desktop's face instead of the application's. The same font for each of those classes.
    for (const char *className : {"QLabel", "QAbstractButton", "QPushButton", "QToolButton", "QCheckBox", "QRadioButton",
                                  "QLineEdit", "QTextEdit", "QPlainTextEdit", "QAbstractSpinBox", "QComboBox",
                                  "QAbstractItemView", "QListView", "QHeaderView", "QTabBar", "QGroupBox", "QMenu",
                                  "QMenuBar", "QMessageBox", "QTipLabel", "QStatusBar", "QDockWidgetTitle"})
        QApplication::setFont(font, className);
}

} // namespace ui
