#pragma once

#include <QString>
#include <QStringList>

// Checks that read the source tree as text, so that the tree's rules hold from now on without a
// reviewer remembering them. Each returns one line per breach ("path:line: what"), paths relative
// to `root`; an empty list means the tree keeps the rule.
namespace sourcerules {

// The layers, bottom up: cloud and engine, plugins, core (and the two executables' own folders,
// host and tools), ui, common, features, app. A file includes from its own top folder or from a
// layer below its own; a feature includes another feature's models, services and the like, never
// its pages or widgets.
QStringList includeRuleViolations(const QString &root);

// Each layer's code lives in the layer's namespace (a feature's in `features::<feature>`), so
// names follow the layers as includes do: every source file of core, ui, common, a feature and
// app opens its own namespace.
QStringList namespaceRuleViolations(const QString &root);

// The compiler we ship with mislays the state of a coroutine when `co_await` sits in the
// condition of an if, while, for or switch, or inside a try block that is inside a loop of the
// same function. Both shapes are written another way everywhere: the awaited value is named on
// its own line first, and the try moves into a helper coroutine awaited once per turn.
QStringList coroutineRuleViolations(const QString &root);

// The back end in cloud/ holds mechanisms only: no string in its code names a collection that a
// feature owns. The names are the collection ids of the patterns the features' rules register
// (features/<f>/functions/) and of the paths the path resolver builds (core/firebase/); the
// firms the back end itself keeps (companies) are not one. Nor may it name how the accounts
// feature stores members (global_users, a firm's users, their flags): that is the member model
// the feature registers.
QStringList featureCollectionViolations(const QString &root);

// A widget (a class deriving from QWidget, directly or through other classes of the tree) is a
// screen or a piece of one: it sits in pages/ or widgets/, never in a folder of logic (models/,
// repositories/, services/, controllers/, utils/), where a newcomer looks for no screen.
QStringList widgetFolderViolations(const QString &root);

// The screens take their colours from the theme (ui/theme/), which answers for the light or the
// dark look: outside it no code of ui, common, features or app declares a dark flag
// (`bool dark`) to choose between the looks itself, and none writes a colour by its value.
// The PDF's document styles (features/offers/services/parts/pdf_styles.cpp) print one look
// whatever the theme and keep theirs; white that a picture is flattened onto before it is
// encoded without transparency (`fill(Qt::white)`) and colours computed from other colours
// (QColor::fromRgbF over what it is given) are no palette.
QStringList paletteRuleViolations(const QString &root);

// The folders both checks read: every folder of ours that is compiled, tests and benchmarks
// included for the coroutine rule (they run on the same compiler), only the product's own for
// the include rule (tests wire layers together the way the application does).
QStringList productFolders();
QStringList compiledFolders();

} // namespace sourcerules
