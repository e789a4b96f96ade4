/*
 * Rewrites an argument list so that abbreviated long options appear under their full names, and
 * puts a given program name into the parser's help text. The option names are flattened into one
 * table, then the arguments are walked once from left to right, an exact match being tried before
 * an abbreviation. An unknown or ambiguous option ends the walk with UsageError, so no partly
 * expanded list is returned.
 */
#include "commandline.h"

#include "sheetoptions.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

struct Option {
    QString name;
    bool takesValue = false;
    // Index in the list given to namesOf; expansionOf compares it to tell two names of one option
    // from two options.
    int option = 0;      // which option: the names of one option share it
    bool hidden = false; // not in the help
};

// Every name of every option, long and short.
std::vector<Option> namesOf(const QList<QCommandLineOption>& options) {
    std::vector<Option> names;
    for (int i = 0; i < options.size(); ++i)
        for (const QString& name : options[i].names())
            names.push_back({name, !options[i].valueName().isEmpty(), i,
                             options[i].flags().testFlag(QCommandLineOption::HiddenFromHelp)});
    return names;
}

// The long option that an abbreviation stands for, as getopt_long finds it: the one
// option whose names it begins, where a hidden option never makes a shown one ambiguous.
const Option* expansionOf(const QString& abbreviation, const std::vector<Option>& options) {
    std::vector<const Option*> fits;
    for (const Option& candidate : options)
        if (candidate.name.size() > 1 && candidate.name.startsWith(abbreviation))
            fits.push_back(&candidate);
    // Hidden names drop out only if a shown one fits too, so a hidden option can still be
    // abbreviated when nothing shown competes.
    if (std::any_of(fits.begin(), fits.end(), [](const Option* o) { return !o->hidden; }))
        fits.erase(
            std::remove_if(fits.begin(), fits.end(), [](const Option* o) { return o->hidden; }),
            fits.end());
    if (fits.empty())
        return nullptr;
    QStringList names;
    for (const Option* fit : fits)
        if (fit->option != fits.front()->option)
            names << "'--" + fit->name + "'";
    // Every fit is then a name of the same option, so any of them would do.
    if (names.isEmpty())
        return fits.front();
    names.prepend("'--" + fits.front()->name + "'");
    throw UsageError(QString("option '--%1' is ambiguous; possibilities: %2")
                         .arg(abbreviation, names.join(' '))
                         .toStdString());
}

} // namespace

QStringList WithAbbreviationsExpanded(const QStringList& arguments,
                                      const QList<QCommandLineOption>& given) {
    // Must stay unchanged during the walk: find and expansionOf return pointers into it.
    const std::vector<Option> options = namesOf(given);
    const auto find = [&](const QString& name) -> const Option* {
        for (const Option& option : options)
            if (option.name == name)
                return &option;
        return nullptr;
    };
    QStringList expanded = arguments.mid(0, 1);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        expanded << argument;
        if (argument == "--")
            return expanded + arguments.mid(i + 1);
        if (!argument.startsWith('-') || argument == "-")
            continue;
        const bool isLong = argument.startsWith("--");
        const qsizetype equals = argument.indexOf('=');
        // "--len=3" gives "len" (three characters from index 2, equals being 5); "-l3" gives "l",
        // the rest being its attached value.
        const QString name =
            isLong ? argument.mid(2, equals < 0 ? -1 : equals - 2) : argument.mid(1, 1);
        const Option* option = find(name);
        if (isLong && !option) {
            option = expansionOf(name, options);
            if (!option)
                throw UsageError(("unrecognized option '--" + name + "'").toStdString());
            // Keeps an attached value: "--len=3" becomes "--length=3".
            expanded.last() = "--" + option->name + (equals < 0 ? QString() : argument.mid(equals));
        }
        if (!option)
            throw UsageError(("invalid option -- '" + name + "'").toStdString());
        // The next argument is this option's value, whatever it looks like.
        if (option->takesValue && equals < 0 && (isLong || argument.size() == 2) &&
            i + 1 < arguments.size())
            expanded << arguments[++i];
    }
    return expanded;
}

QString HelpText(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    // The pattern is anchored, so only the start of the text can change, and the rest of the usage
    // line stays.
    text.replace(QRegularExpression("^Usage: \\S+"), "Usage: " + program);
    return text;
}
