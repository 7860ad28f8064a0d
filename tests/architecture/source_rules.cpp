/*
 * Reads the source tree as text and returns each breach of a rule as one line naming the file,
 * with its line number where the rule has one. A rule takes the root, lists its files through
 * sourceFiles, and clears away what would mislead it: codeOnly blanks comments and the contents of
 * literals, withoutComments leaves the literals in. Both keep length and line breaks, so a
 * position in the cleaned text is also the position in the file. An empty list means nothing was
 * found. The rules share only constant tables filled on first use, so they can be called in any
 * order.
 */
#include "tests/architecture/source_rules.h"
#include "tests/architecture/link_graph.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace sourcerules {

namespace {

// Rank of each top folder; a file may include a lower rank or its own folder.
const QHash<QString, int> &layerRanks()
{
    // Folders of equal rank cannot include each other: core, host and tools all have 2. A new
    // product folder needs an entry here as well as in productFolders. Without one its own rank
    // reads as 0, so its includes of ranked folders are all reported, while includes of it from
    // elsewhere are skipped as third-party.
    static const QHash<QString, int> ranks = {
        {QStringLiteral("cloud"), 0},   {QStringLiteral("engine"), 0},   {QStringLiteral("plugins"), 1},
        {QStringLiteral("core"), 2},    {QStringLiteral("host"), 2},     {QStringLiteral("tools"), 2},
        {QStringLiteral("ui"), 3},      {QStringLiteral("common"), 4},   {QStringLiteral("features"), 5},
        {QStringLiteral("app"), 6},
        // The firm's server hosts the back end with the functions the application registers.
        {QStringLiteral("server"), 7},
    };
    return ranks;
}

// Gives paths relative to `root`, so the first segment is the top folder that the rules judge by.
// A folder that does not exist adds nothing.
QStringList sourceFiles(const QString &root, const QStringList &folders)
{
    QStringList files;
    const QDir base(root);
    for (const QString &folder : folders) {
        QDirIterator it(base.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << base.relativeFilePath(it.next());
    }
    // QDirIterator promises no order; sorting keeps the reports the same from one run and machine
    // to the next.
    files.sort();
    return files;
}

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks like an empty one to the callers. The namespace rule then
    // reports it for lacking its namespace, while the rules that search for something find nothing
    // in it.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString topFolder(const QString &path)
{
    // A path without a slash comes back whole: "vector.h" gives "vector.h", which has no rank and
    // so counts as no layer.
    return path.section(QLatin1Char('/'), 0, 0);
}

// "features/<name>/<kind>/..." gives name and kind.
std::optional<std::pair<QString, QString>> featureAndKind(const QString &path)
{
    // "features/orders/pages/a.h" gives orders and pages, "features/orders/detail/widgets/a.h"
    // gives orders and widgets. "features/orders/a.h" has only three parts, so its last one is the
    // file name and the kind stays empty. "features/a.h" belongs to no feature.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 3 || parts.at(0) != QLatin1String("features"))
        return std::nullopt;
    // A feature arranged by sub-area ("features/orders/detail/widgets/...") keeps its screens
    // in each sub-area's pages/ and widgets/.
    if (parts.size() > 4 && (parts.at(3) == QLatin1String("pages") || parts.at(3) == QLatin1String("widgets")))
        return std::make_pair(parts.at(1), parts.at(3));
    return std::make_pair(parts.at(1), parts.size() > 3 ? parts.at(2) : QString());
}

// Comments, string and character literals become spaces, line breaks stay: what is left is
// code, on the lines it came from.
QString codeOnly(const QString &text)
{
    // Works on a copy and replaces characters one for one, never inserting or removing, so offsets
    // and line numbers still fit the original. The quotes around a literal stay; only what is
    // between them is blanked.
    QString out = text;
    enum class State { code, lineComment, blockComment, string, character, rawString } state = State::code;
    QString rawEnd;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case State::code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = State::lineComment;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::blockComment;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                       && (i == 0 || !(out.at(i - 1).isLetterOrNumber() || out.at(i - 1) == QLatin1Char('_')))) {
                // For R"re( the search finds the parenthesis after the delimiter, and the end to
                // look for becomes )re". Until that exact text appears, quotes, backslashes and
                // slashes in the body mean nothing. The letter check before R keeps a longer name
                // that ends in R from being read as the prefix.
                const qsizetype open = out.indexOf(QLatin1Char('('), i + 2);
                rawEnd = QLatin1Char(')') + out.mid(i + 2, open - i - 2) + QLatin1Char('"');
                state = State::rawString;
                i = open;
            } else if (c == QLatin1Char('"')) {
                state = State::string;
            } else if (c == QLatin1Char('\'') && !(i > 0 && out.at(i - 1).isLetterOrNumber())) {
                state = State::character; // not a digit separator
            }
            break;
        case State::lineComment:
            if (c == QLatin1Char('\n'))
                state = State::code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case State::blockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                // Steps over the closing slash, which would otherwise be read as code and could
                // seem to open another comment.
                ++i;
                state = State::code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case State::string:
        case State::character: {
            const QChar quote = state == State::string ? QLatin1Char('"') : QLatin1Char('\'');
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal. A line break after the backslash is left for the next round, which keeps it
            // and so keeps the line count.
            if (c == QLatin1Char('\\')) {
                out[i] = QLatin1Char(' ');
                if (i + 1 < out.size() && next != QLatin1Char('\n'))
                    out[++i] = QLatin1Char(' ');
            } else if (c == quote) {
                state = State::code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        }
        case State::rawString:
            if (out.mid(i, rawEnd.size()) == rawEnd) {
                // Stops on the last character of the terminator, since the loop adds one more: for
                // )re", four characters long, it moves by three.
                i += rawEnd.size() - 1;
                state = State::code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        }
    }
    return out;
}

struct Token {
    QString text;
    // Counted from 1, as the reports print it.
    int line;
};

// Expects the output of codeOnly; a brace or parenthesis left in a string or comment would upset
// the scopes the coroutine rule builds. Words come out whole and other characters one at a time,
// so "::" is two tokens.
QList<Token> tokenize(const QString &code)
{
    QList<Token> tokens;
    int line = 1;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('#')) {
            // Preprocessor lines say nothing about control flow.
            while (i < code.size() && code.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < code.size() && (code.at(i).isLetterOrNumber() || code.at(i) == QLatin1Char('_')))
                ++i;
            tokens.append({code.mid(start, i - start), line});
        } else if (c == QLatin1Char('-') && i + 1 < code.size() && code.at(i + 1) == QLatin1Char('>')) {
            // Kept as one token so that its second character is not taken for the end of template
            // arguments, which the coroutine rule reads as a return type before a brace.
            tokens.append({QStringLiteral("->"), line});
            i += 2;
        } else {
            tokens.append({QString(c), line});
            ++i;
        }
    }
    return tokens;
}

bool isControlKeyword(const QString &word)
{
    // The keywords whose parentheses count as a condition for the coroutine rule. For a `for` that
    // is the whole header, including the range of a range-based loop.
    return word == QLatin1String("if") || word == QLatin1String("while") || word == QLatin1String("for")
           || word == QLatin1String("switch");
}

} // namespace

QStringList productFolders()
{
    return {QStringLiteral("cloud"), QStringLiteral("engine"), QStringLiteral("plugins"), QStringLiteral("host"),
            QStringLiteral("tools"), QStringLiteral("core"),   QStringLiteral("ui"),      QStringLiteral("common"),
            QStringLiteral("features"), QStringLiteral("app"), QStringLiteral("server")};
}

QStringList compiledFolders()
{
    // Used by the coroutine rule. The include rule stays with the product folders, as tests and
    // bench have no rank in layerRanks.
    return productFolders() + QStringList{QStringLiteral("tests"), QStringLiteral("bench")};
}

QStringList includeRuleViolations(const QString &root)
{
    // Matches quoted includes only, so system headers in angle brackets are passed over. It runs
    // on the raw text, because codeOnly would blank the very path it has to capture.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QDir base(root);
    QStringList violations;
    for (const QString &file : sourceFiles(root, productFolders())) {
        const QString from = topFolder(file);
        const int fromRank = layerRanks().value(from);
        const QStringList lines = readText(base.filePath(file)).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QRegularExpressionMatch match = include.match(lines.at(n));
            if (!match.hasMatch())
                continue;
            QString target = match.captured(1);
            // A path relative to the including file names the same file as its full path would.
            const QString sibling = QFileInfo(file).path() + QLatin1Char('/') + target;
            // From "features/orders/pages/a.cpp", an include of "../widgets/b.h" starts with "..",
            // which is no layer. If the sibling file exists, the target becomes
            // "features/orders/widgets/b.h" and is judged like a full path. When nothing exists
            // there, the target stays as written and is skipped below.
            if (!layerRanks().contains(topFolder(target)) && QFileInfo::exists(base.filePath(sibling)))
                target = QDir::cleanPath(sibling);
            const QString to = topFolder(target);
            if (!layerRanks().contains(to))
                continue; // generated or third-party
            const QString where = QStringLiteral("%1:%2: ").arg(file).arg(n + 1);
            // ui has rank 3, so including core (2) passes and including common (4) is reported.
            // Equal ranks are reported too, because a layer may only look strictly down. Includes
            // within the same top folder skip this check and go on to the one between features.
            if (to != from && layerRanks().value(to) >= fromRank) {
                violations << where + QStringLiteral("%1 includes %2, which is not below it").arg(from, target);
                continue;
            }
            const auto fromFeature = featureAndKind(file);
            const auto toFeature = featureAndKind(target);
            // One feature may use another's models or services but not its screens: orders
            // including "features/offers/models/a.h" passes, "features/offers/pages/a.h" is
            // reported. The check can only apply inside features/, as both paths must give a
            // feature.
            if (fromFeature && toFeature && fromFeature->first != toFeature->first
                && (toFeature->second == QLatin1String("pages") || toFeature->second == QLatin1String("widgets"))) {
                violations << where
                                  + QStringLiteral("feature %1 includes %2, another feature's screens")
                                        .arg(fromFeature->first, target);
            }
        }
    }
    return violations;
}

QStringList namespaceRuleViolations(const QString &root)
{
    const QDir base(root);
    QStringList violations;
    // Only these layers are held to a namespace named after their folder; the other product
    // folders are not read here.
    const QStringList layers = {QStringLiteral("core"), QStringLiteral("ui"), QStringLiteral("common"),
                                QStringLiteral("features"), QStringLiteral("app")};
    for (const QString &file : sourceFiles(root, layers)) {
        const auto feature = featureAndKind(file);
        const QString expected = feature ? QStringLiteral("features::") + feature->first : topFolder(file);
        // The line must begin with the namespace and open its brace after one space. For
        // features/orders/ both "namespace features::orders {" and "namespace
        // features::orders::detail {" pass, while "namespace features::ordering {" does not.
        // Matching runs on codeOnly text, so a namespace quoted in a comment does not count.
        const QRegularExpression opening(QStringLiteral("^namespace %1(::\\w+)* \\{").arg(QRegularExpression::escape(expected)),
                                         QRegularExpression::MultilineOption);
        if (!opening.match(codeOnly(readText(base.filePath(file)))).hasMatch())
            violations << QStringLiteral("%1: does not open namespace %2").arg(file, expected);
    }
    return violations;
}

QStringList coroutineRuleViolations(const QString &root)
{
    const QDir base(root);
    QStringList violations;
    for (const QString &file : sourceFiles(root, compiledFolders())) {
        const QString text = readText(base.filePath(file));
        // A cheap way to pass over files without coroutines. The word may still sit in a comment
        // or string here; the tokens below settle that.
        if (!text.contains(QLatin1String("co_await")))
            continue;
        const QList<Token> tokens = tokenize(codeOnly(text));

        // What opened each brace that is still open.
        enum class Scope { function, loop, tryBlock, plain };
        // Innermost last. A brace of whatever kind pushes one entry and its closing brace pops it,
        // so even plain blocks must be recorded to keep the two in step.
        QList<Scope> scopes;
        // Closing parentheses of control conditions still open, innermost last.
        QList<int> conditionDepths;
        int parenDepth = 0;
        // For each '(' on the stack: the keyword before it, if any.
        QList<QString> parenOwners;
        // Walks back from a closing parenthesis to its partner, counting nested pairs: in "while
        // (ready(x)) {" it passes the pair around x and stops at the one after while. With no
        // partner it gives -1, and the brace then counts as a function's.
        auto matchingOpen = [&](qsizetype close) -> qsizetype {
            int depth = 0;
            for (qsizetype j = close; j >= 0; --j) {
                if (tokens.at(j).text == QLatin1String(")"))
                    ++depth;
                else if (tokens.at(j).text == QLatin1String("(") && --depth == 0)
                    return j;
            }
            return -1;
        };
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString &t = tokens.at(i).text;
            const QString previous = i > 0 ? tokens.at(i - 1).text : QString();
            if (t == QLatin1String("(")) {
                ++parenDepth;
                parenOwners.append(isControlKeyword(previous) ? previous : QString());
                if (isControlKeyword(previous))
                    conditionDepths.append(parenDepth);
            } else if (t == QLatin1String(")")) {
                // Has to be compared before parenDepth goes down, since the stored depth counts
                // the opening parenthesis itself.
                if (!conditionDepths.isEmpty() && conditionDepths.last() == parenDepth)
                    conditionDepths.removeLast();
                if (!parenOwners.isEmpty())
                    parenOwners.removeLast();
                --parenDepth;
            } else if (t == QLatin1String("{")) {
                Scope scope = Scope::plain;
                // try and do are tested first because they are words too; further down, a word
                // before a brace marks a function.
                if (previous == QLatin1String("try")) {
                    scope = Scope::tryBlock;
                } else if (previous == QLatin1String("do")) {
                    scope = Scope::loop;
                } else if (previous == QLatin1String(")")) {
                    // The word before the matching parenthesis tells a loop from a branch or a
                    // body. A catch block counts as plain: its try block has already closed, so a
                    // co_await there is not inside the try.
                    const qsizetype open = matchingOpen(i - 1);
                    const QString owner = open > 0 ? tokens.at(open - 1).text : QString();
                    if (owner == QLatin1String("for") || owner == QLatin1String("while"))
                        scope = Scope::loop;
                    else if (owner == QLatin1String("if") || owner == QLatin1String("switch")
                             || owner == QLatin1String("catch"))
                        scope = Scope::plain;
                    else
                        scope = Scope::function; // a function's or a lambda's body
                } else if (!previous.isEmpty() && (previous.at(0).isLetterOrNumber() || previous == QLatin1String(">")
                                                   || previous == QLatin1String("_"))
                           && previous != QLatin1String("else") && previous != QLatin1String("return")) {
                    // Also reached by "const" or "noexcept" between a parameter list and its body.
                    // Marking such a brace as a function matters because the search for an
                    // enclosing loop stops there.
                    scope = Scope::function; // a class, a namespace, or a lambda with a return type
                }
                scopes.append(scope);
            } else if (t == QLatin1String("}")) {
                if (!scopes.isEmpty())
                    scopes.removeLast();
            } else if (t == QLatin1String("co_await")) {
                const QString where = QStringLiteral("%1:%2: ").arg(file).arg(tokens.at(i).line);
                if (!conditionDepths.isEmpty()) {
                    violations << where + QStringLiteral("co_await in a condition");
                    continue;
                }
                bool inTry = false;
                // Goes from the innermost scope outwards, so a loop is reported only if a try
                // block was met before it. With function, loop, plain, try open, the try sets the
                // flag and the loop reports. With function, try, loop open, the loop comes up
                // while the flag is still false and nothing is reported. A function scope ends the
                // search, as loops around a lambda are not part of its body.
                for (qsizetype s = scopes.size() - 1; s >= 0; --s) {
                    if (scopes.at(s) == Scope::function)
                        break;
                    if (scopes.at(s) == Scope::tryBlock)
                        inTry = true;
                    if (scopes.at(s) == Scope::loop && inTry) {
                        violations << where + QStringLiteral("co_await in a try block inside a loop");
                        break;
                    }
                }
            }
        }
    }
    return violations;
}

namespace {

// The collection ids of a slash path: its segments at even places, without variables.
QStringList collectionIdsOf(const QString &path)
{
    QStringList ids;
    const QStringList segments = path.split(QLatin1Char('/'));
    // Firestore paths alternate collection and document, so
    // "companies/{companyId}/orders/{orderId}" gives companies and orders. The checks on the
    // segment drop a variable standing where a collection would, and the empty piece a leading or
    // trailing slash leaves.
    for (qsizetype i = 0; i < segments.size(); i += 2) {
        if (!segments.at(i).startsWith(QLatin1Char('{')) && !segments.at(i).isEmpty())
            ids << segments.at(i);
    }
    return ids;
}

// Collects the names from the code instead of from a list, so a collection added to a feature's
// back end is covered once its path is written there. Two sources are joined: full quoted paths in
// the features, and the shorter arguments in the path resolver.
QSet<QString> featureCollectionNames(const QString &root)
{
    static const QRegularExpression pattern(QStringLiteral(R"re("((?:companies|global_users)/[^"]*)")re"));
    // Here the argument starts below the company or root, so its first segment is already a
    // collection: "settings/general" gives settings and leaves out the document general.
    static const QRegularExpression resolved(
        QStringLiteral(R"re((?:companyCollection|companyDoc|rootCollection|rootDoc|\.collection)\(QStringLiteral\("([a-z_/]+)"\))re"));
    QSet<QString> names;
    const QDir base(root);
    for (const QString &file : sourceFiles(root, {QStringLiteral("features")})) {
        if (!isBackEndFolder(file.section(QLatin1Char('/'), 2, 2)))
            continue;
        for (const QRegularExpressionMatch &m : pattern.globalMatch(readText(base.filePath(file)))) {
            const QStringList ids = collectionIdsOf(m.captured(1));
            names.unite(QSet<QString>(ids.begin(), ids.end()));
        }
    }
    // The path is fixed, so it has to follow if the resolver moves: a file that cannot be read
    // gives empty text, and its names would drop out without a word.
    const QString resolver = readText(base.filePath(QStringLiteral("core/firebase/firestore_path_resolver.cpp")));
    for (const QRegularExpressionMatch &m : resolved.globalMatch(resolver)) {
        const QStringList ids = collectionIdsOf(m.captured(1));
        names.unite(QSet<QString>(ids.begin(), ids.end()));
    }
    // The firms themselves are the back end's tenancy; the member records are the member model's.
    for (const char *tenancy : {"companies", "global_users", "users"})
        names.remove(QString::fromLatin1(tenancy));
    return names;
}

// How the accounts feature stores members and their roles, which it registers with the back end
// as its member model: the record paths' collections and the fields the rules read.
const QSet<QString> &memberModelWords()
{
    static const QSet<QString> words = {QStringLiteral("global_users"), QStringLiteral("users"),    QStringLiteral("isManager"),
                                        QStringLiteral("isRoot"),       QStringLiteral("isActive"), QStringLiteral("companyId"),
                                        QStringLiteral("emailVerificationRequired")};
    return words;
}

// Comments become spaces, line breaks and string literals stay, so the lines keep their numbers.
QString withoutComments(QString text)
{
    static const QRegularExpression comment(QStringLiteral(R"re(//[^\n]*|/\*[\s\S]*?\*/)re"));
    // A comment is replaced by a blank of the same length, so the next search can resume at the
    // same offset: the blank cannot match again, and later offsets have not moved. The non-greedy
    // block form ends at the first closing mark, so code between two comments survives.
    for (QRegularExpressionMatch m = comment.match(text); m.hasMatch(); m = comment.match(text, m.capturedStart())) {
        QString blank = m.captured(0);
        for (QChar &c : blank) {
            if (c != QLatin1Char('\n'))
                c = QLatin1Char(' ');
        }
        text.replace(m.capturedStart(), blank.size(), blank);
    }
    return text;
}

} // namespace

QStringList featureCollectionViolations(const QString &root)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // Two patterns are needed. This one splits at capitals, so "isManager" falls apart into "is"
    // and "anager" and would never equal a member model word; `identifier` takes it whole. Both
    // compare entire words, so "orders_archive" is not a use of orders.
    static const QRegularExpression word(QStringLiteral("[a-z0-9_]+"));
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z0-9_]+"));
    const QSet<QString> names = featureCollectionNames(root);
    const QDir base(root);
    QStringList violations;
    for (const QString &file : sourceFiles(root, {QStringLiteral("cloud")})) {
        // Each line is searched by itself, which makes the index the line number, and a name that
        // appears twice on a line is reported twice.
        const QStringList lines = withoutComments(readText(base.filePath(file))).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            for (const QRegularExpressionMatch &lit : literal.globalMatch(lines.at(n))) {
                for (const QRegularExpressionMatch &w : word.globalMatch(lit.captured(1))) {
                    if (names.contains(w.captured(0)))
                        violations << QStringLiteral("%1:%2: names the feature collection \"%3\"").arg(file).arg(n + 1).arg(w.captured(0));
                }
                for (const QRegularExpressionMatch &w : identifier.globalMatch(lit.captured(1))) {
                    if (memberModelWords().contains(w.captured(0)))
                        violations << QStringLiteral("%1:%2: names the member model's \"%3\"").arg(file).arg(n + 1).arg(w.captured(0));
                }
            }
        }
    }
    return violations;
}

namespace {

// QWidget and the classes of Qt's widget modules that derive from it.
const QSet<QString> &qtWidgetClasses()
{
    // The seeds from which widgetFolderViolations works out the product's own widgets. A class
    // whose only widget base is a Qt class absent from this list is not recognised, so a newly
    // used Qt widget has to be added.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *name :
             {"QWidget", "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAbstractSlider",
              "QAbstractSpinBox", "QCalendarWidget", "QCheckBox", "QColorDialog", "QColumnView", "QComboBox",
              "QCommandLinkButton", "QDateEdit", "QDateTimeEdit", "QDial", "QDialog", "QDialogButtonBox",
              "QDockWidget", "QDoubleSpinBox", "QErrorMessage", "QFileDialog", "QFocusFrame", "QFontComboBox",
              "QFontDialog", "QFrame", "QGraphicsView", "QGroupBox", "QHeaderView", "QInputDialog",
              "QKeySequenceEdit", "QLCDNumber", "QLabel", "QLineEdit", "QListView", "QListWidget", "QMainWindow",
              "QMdiArea", "QMdiSubWindow", "QMenu", "QMenuBar", "QMessageBox", "QOpenGLWidget", "QPdfView",
              "QPlainTextEdit", "QProgressBar", "QProgressDialog", "QPushButton", "QRadioButton", "QRubberBand",
              "QScrollArea", "QScrollBar", "QSizeGrip", "QSlider", "QSpinBox", "QSplashScreen", "QSplitter",
              "QSplitterHandle", "QStackedWidget", "QStatusBar", "QTabBar", "QTabWidget", "QTableView",
              "QTableWidget", "QTextBrowser", "QTextEdit", "QTimeEdit", "QToolBar", "QToolBox", "QToolButton",
              "QTreeView", "QTreeWidget", "QUndoView", "QWizard", "QWizardPage"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

// Folders of logic: what sits in them is used by screens, never is one.
const QStringList &logicFolders()
{
    // Matched against single folder names anywhere in a file's directory, not against whole paths.
    static const QStringList folders = {QStringLiteral("models"),   QStringLiteral("repositories"),
                                        QStringLiteral("services"), QStringLiteral("controllers"),
                                        QStringLiteral("utils"),    QStringLiteral("domain"),
                                        QStringLiteral("backend"),
                                        // a feature arranged by sub-area: all but pages/ and widgets/
                                        QStringLiteral("store"),    QStringLiteral("list"),
                                        QStringLiteral("detail"),   QStringLiteral("creation"),
                                        QStringLiteral("revisions"), QStringLiteral("documents")};
    return folders;
}

struct ClassDeclaration {
    QString file;
    // The line of the class name, which may be below the class keyword when an attribute or macro
    // takes a line of its own.
    int line;
    QString name;
    // Unqualified, without template arguments.
    QStringList bases;
};

// "A<B<C>, D>" becomes "A".
QString withoutTemplateArguments(const QString &type)
{
    const qsizetype open = type.indexOf(QLatin1Char('<'));
    return open < 0 ? type : type.left(open);
}

QStringList baseNames(const QString &baseClause)
{
    static const QRegularExpression specifier(QStringLiteral("\\b(public|protected|private|virtual)\\b"));
    // Commas inside template arguments do not separate bases.
    QStringList bases;
    // "public ui::Card<A, B>, private Helper" gives Card and Helper: the comma between A and B is
    // met at depth 1 and kept in the current piece, the next at depth 0 ends it.
    int depth = 0;
    QString current;
    const auto take = [&] {
        QString base = withoutTemplateArguments(current).remove(specifier).simplified().remove(QLatin1Char(' '));
        // Only the last part of a qualified name stays, as declarations are also recorded by their
        // plain name and the two have to match.
        base = base.section(QStringLiteral("::"), -1);
        if (!base.isEmpty())
            bases << base;
        current.clear();
    };
    for (const QChar c : baseClause) {
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            take();
        else
            current += c;
    }
    // The last base has no comma after it, so it is taken here. An empty piece is dropped inside
    // `take`.
    take();
    return bases;
}

// Every class or struct of the files that names its bases.
QList<ClassDeclaration> classDeclarations(const QString &root, const QStringList &files)
{
    // An export macro or attribute may sit before the name; an enum's underlying type is no base.
    static const QRegularExpression declaration(
        QStringLiteral(R"re(\b(enum\s+)?(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?:(?!:)([^{};]*)\{)re"));
    const QDir base(root);
    QList<ClassDeclaration> declarations;
    for (const QString &file : files) {
        // Comments and strings are blanked so that a class mentioned in them is not taken for a
        // declaration, and the offsets still serve to count lines.
        const QString code = codeOnly(readText(base.filePath(file)));
        for (const QRegularExpressionMatch &m : declaration.globalMatch(code)) {
            // The pattern captures enum on purpose. Were it left out, the search would still match
            // from the word class in "enum class Kind : int {" and record int as a base.
            if (m.capturedLength(1) > 0)
                continue;
            const int line = int(code.left(m.capturedStart(2)).count(QLatin1Char('\n'))) + 1;
            declarations.append({file, line, m.captured(2), baseNames(m.captured(3))});
        }
    }
    return declarations;
}

} // namespace

QStringList widgetFolderViolations(const QString &root)
{
    const QList<ClassDeclaration> declarations = classDeclarations(root, sourceFiles(root, productFolders()));

    // Each widget class with the base it is a widget through; Qt's own have none.
    QHash<QString, QString> widgetThrough;
    for (const QString &name : qtWidgetClasses())
        widgetThrough.insert(name, QString());
    // Repeats until a pass adds nothing, because a class may be listed before its base. If
    // ListPage derives from Card and Card from QFrame, but ListPage comes first, the first pass
    // adds Card, the second ListPage, and the third ends the loop. It must end, as each further
    // pass needs a new class from a finite list.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ClassDeclaration &d : declarations) {
            if (widgetThrough.contains(d.name))
                continue;
            for (const QString &b : d.bases) {
                if (widgetThrough.contains(b)) {
                    // The base is already in the map and an entry is never replaced, so following
                    // the entries cannot run in a circle and ends at a Qt class. The chain built
                    // below depends on that.
                    widgetThrough.insert(d.name, b);
                    grew = true;
                    break;
                }
            }
        }
    }

    QStringList violations;
    for (const ClassDeclaration &d : declarations) {
        const QStringList folders = QFileInfo(d.file).path().split(QLatin1Char('/'));
        // Looked at before the logic folders, so "features/orders/detail/widgets/" is accepted
        // although detail is one of them. The file name is not among `folders`.
        if (folders.contains(QLatin1String("pages")) || folders.contains(QLatin1String("widgets")))
            continue;
        const auto logic = std::find_first_of(folders.begin(), folders.end(), logicFolders().begin(), logicFolders().end());
        // A folder that is neither for screens nor for logic is not judged.
        if (logic == folders.end())
            continue;
        // A declaration's own bases decide, so a class that only shares a widget's name is not one.
        const auto widgetBase = std::find_if(d.bases.begin(), d.bases.end(),
                                             [&](const QString &b) { return widgetThrough.contains(b); });
        if (widgetBase == d.bases.end())
            continue;
        QStringList chain{*widgetBase};
        // A Qt class has an empty entry, which stops the walk. For a class derived from Card,
        // itself a QFrame, the chain is Card, QFrame; the last is taken off as the Qt class and
        // the message reads "derives from QFrame through Card". A direct QWidget leaves the chain
        // empty and the "through" part out.
        while (!widgetThrough.value(chain.last()).isEmpty())
            chain << widgetThrough.value(chain.last());
        const QString qtClass = chain.takeLast();
        const QString through = chain.isEmpty() ? QString() : QStringLiteral(" through ") + chain.join(QStringLiteral(", "));
        violations << QStringLiteral("%1:%2: class %3 derives from %4%5; a widget belongs in pages/ or widgets/, not %6/")
                          .arg(d.file)
                          .arg(d.line)
                          .arg(d.name, qtClass, through, *logic);
    }
    return violations;
}

QStringList paletteRuleViolations(const QString &root)
{
    static const QRegularExpression darkFlag(QStringLiteral(R"re(\bbool\s+dark\b)re"));
    // Covers numbers and hex strings given to QColor, quoted hex colours, Qt's named colours and
    // rgb() or rgba() in style sheets. QColor::fromRgb also matches the start of fromRgbF, which
    // is why `mixing` has to let some of those through.
    static const QRegularExpression colour(QStringLiteral(
        R"re(QColor\(\s*(0x|[0-9]|"#|QStringLiteral\("#)|QColor::fromRgb|"#[0-9a-fA-F]{3,8}"|Qt::(white|black|red|green|blue|gray)\b|rgba?\()re"));
    // Accepts fromRgbF when its first argument does not start with a digit or point:
    // fromRgbF(a.redF(), ...) computes a colour from others, while fromRgbF(0.5, ...) writes one
    // and is reported.
    static const QRegularExpression mixing(QStringLiteral(R"re(^QColor::fromRgbF\(\s*[^\s0-9.])re"));
    static const QRegularExpression flattening(QStringLiteral(R"re(^\.fill\(Qt::white\))re"));
    const QDir base(root);
    QStringList violations;
    const QStringList layers = {QStringLiteral("ui"), QStringLiteral("common"), QStringLiteral("features"),
                                QStringLiteral("app")};
    for (const QString &file : sourceFiles(root, layers)) {
        // A printed document keeps its colours whatever the theme: each document feature writes
        // them once, in its PDF styles.
        if (file.startsWith(QLatin1String("ui/theme/"))
            || ((file.contains(QLatin1String("/services/parts/")) || file.contains(QLatin1String("/documents/parts/")))
                && file.endsWith(QLatin1String("pdf_styles.cpp"))))
            continue;
        const QString text = readText(base.filePath(file));
        // Two views of the same text: the flag is looked for in code alone, but colours often sit
        // in string literals, which codeOnly blanks. Both keep the line breaks, so one index
        // serves for both.
        const QStringList code = codeOnly(text).split(QLatin1Char('\n'));
        const QStringList lines = withoutComments(text).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QString where = QStringLiteral("%1:%2: ").arg(file).arg(n + 1);
            if (darkFlag.match(code.value(n)).hasMatch())
                violations << where + QStringLiteral("takes a dark flag");
            const QString &line = lines.at(n);
            for (const QRegularExpressionMatch &m : colour.globalMatch(line)) {
                // The match starts at Qt::white, and ".fill(" is the six characters before it, so
                // stepping back six lets `flattening` see the whole call. The bound keeps the
                // index from going negative.
                const qsizetype at = m.capturedStart();
                if (mixing.match(line.mid(at)).hasMatch()
                    || (at >= 6 && flattening.match(line.mid(at - 6)).hasMatch()))
                    continue;
                violations << where + QStringLiteral("writes a colour: ") + line.trimmed();
                // One report a line is enough. The exceptions above use continue instead, so a
                // colour written after an allowed one on the same line is still found.
                break;
            }
        }
    }
    return violations;
}

} // namespace sourcerules
