/*
 * Turns the process arguments into UTF-8 strings without the program name, answers help and
 * version requests from them, and converts them to a Qt string list. Both platform branches pass
 * through the same UTF-16 conversion, so badly formed text is treated alike. The information
 * request is returned as text, leaving the printing and exiting to the caller.
 */
#include "host/command_line.h"

#include <QString>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shellapi.h>
#endif

namespace host {

namespace {
// Upper bound of the search for the terminating zero; longer text is cut at this many units.
constexpr std::size_t kMaxUnits = 0x7fff;

// Writes one code point in one to four bytes, the leading byte telling how many follow. U+00E9
// takes the second branch and becomes C3 A9. Surrogates must be combined or rejected beforehand,
// since they are not checked here.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
} // namespace

std::string WideToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < kMaxUnits && text[length] != 0)
        ++length;

    std::string out;
    // Enough for the worst case: a single unit needs at most three bytes, and a surrogate pair
    // needs four for its two units.
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate without its low half makes the whole result empty, not just that
            // character. The length test comes first so that the next unit is read only within the
            // text.
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            // Each half carries ten bits. D83D DE00 gives 10000 + F400 + 200 = 1F600, all in
            // hexadecimal.
            const char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10)
                + (char32_t(text[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            // Skips the low half, which would otherwise be rejected as a stray one on the next
            // pass.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> GetCommandLineArgumentsUtf8(int argc, char **argv)
{
    std::vector<std::string> arguments;
#if defined(Q_OS_WIN)
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    // The wide command line is read again because argv on Windows is limited to the active code
    // page and can lose characters.
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return arguments;
    // An argument that cannot be converted is kept as an empty string, so the later ones hold
    // their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(reinterpret_cast<const char16_t *>(wide[i])));
    ::LocalFree(wide);
#else
    // The system hands arguments over as bytes in the locale's encoding.
    for (int i = 1; i < argc; ++i) {
        // Held in a named variable because utf16() points into the string's own storage, which
        // must last through the conversion.
        const QString text = QString::fromLocal8Bit(argv[i]);
        arguments.push_back(WideToUtf8(reinterpret_cast<const char16_t *>(text.utf16())));
    }
#endif
    return arguments;
}

// Arguments are compared whole and in order, and the first match decides: "--help -v" returns the
// help text. No match gives nullopt, which is distinct from any text to print.
std::optional<std::string> InformationRequested(const std::vector<std::string> &utf8Arguments,
                                                const std::string &programName,
                                                const std::string &version)
{
    for (const std::string &argument : utf8Arguments) {
        if (argument == "--version" || argument == "-v")
            return programName + " " + version + "\n";
        if (argument == "--help" || argument == "-h") {
            return "Usage: " + programName + " [--help] [--version]\n"
                   "\n"
                   "Starts the desktop application in its own window. Its settings come from the\n"
                   "KORVALINE_* environment variables; without any it runs on this computer alone.\n"
                   "\n"
                   "  -h, --help     show this text and exit\n"
                   "  -v, --version  show the version and exit\n";
        }
    }
    return std::nullopt;
}

QStringList toArgumentList(const std::vector<std::string> &utf8Arguments)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(utf8Arguments.size()));
    for (const std::string &argument : utf8Arguments)
        list << QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size()));
    return list;
}

} // namespace host
