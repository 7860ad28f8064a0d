#pragma once

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace host {

// UTF-16 text to UTF-8. At most 32,767 units are read (the rest is dropped); text that is not
// valid UTF-16, such as an unpaired surrogate, gives an empty string, as does a null input.
std::string WideToUtf8(const char16_t *text);

// Every argument after the program name, in order, as UTF-8.
std::vector<std::string> GetCommandLineArgumentsUtf8(int argc, char **argv);

// What the engine's entry-point arguments are made of.
QStringList toArgumentList(const std::vector<std::string> &utf8Arguments);

// The text that answers --help (-h) or --version (-v) among `utf8Arguments`, for the program to
// print before it exits; nothing when neither was asked. The first of them wins.
std::optional<std::string> InformationRequested(const std::vector<std::string> &utf8Arguments,
                                                const std::string &programName,
                                                const std::string &version);

} // namespace host
