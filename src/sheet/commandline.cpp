/*
 * Rewrites the arguments before Qt's parser sees them, and tidies its help text. The expansion
 * walks the arguments once against a table of names built by namesOf; the table also tells which
 * options consume the next argument, so that a value starting with a dash is copied unexamined.
 */
#include "commandline.h"

#include "sheetoptions.h"

#include <QRegularExpression>

namespace {

struct Option {
    QString name;
    bool takesValue = false;
};

// Every name of every option, long and short, and those of help and version.
std::vector<Option> namesOf(const QList<QCommandLineOption>& options) {
    // Seeded here because the caller's list need not hold these three: --vers becomes --version,
    // and --he is ambiguous between help and help-all.
    std::vector<Option> names{{"help", false}, {"help-all", false}, {"version", false}};
    for (const QCommandLineOption& option : options)
        for (const QString& name : option.names())
            names.push_back({name, !option.valueName().isEmpty()});
    return names;
}

} // namespace

QStringList WithAbbreviationsExpanded(const QStringList& arguments,
                                      const QList<QCommandLineOption>& given) {
    const std::vector<Option> options = namesOf(given);
    // Matches whole names only, so --help is found at once and is not ambiguous for also beginning
    // help-all.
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
        // In --len=3 the sign is at index 5, so 3 characters from index 2 give len; -1 takes the
        // whole rest.
        const QString name = argument.mid(isLong ? 2 : 1, equals < 0 ? -1 : equals - 2);
        const Option* option = find(name);
        if (isLong && !option) {
            QStringList candidates;
            for (const Option& candidate : options)
                if (candidate.name.size() > 1 && candidate.name.startsWith(name))
                    candidates << "'--" + candidate.name + "'";
            if (candidates.size() > 1)
                throw UsageError(QString("option '--%1' is ambiguous; possibilities: %2")
                                     .arg(name, candidates.join(' '))
                                     .toStdString());
            if (candidates.size() == 1) {
                // Takes the quotes and dashes off again: '--length' has 10 characters, so 6 from
                // index 3 give length.
                const QString full = candidates.first().mid(3, candidates.first().size() - 4);
                option = find(full);
                expanded.last() = "--" + full + (equals < 0 ? QString() : argument.mid(equals));
            }
        }
        // The next argument is this option's value, whatever it looks like.
        if (option && option->takesValue && equals < 0 && i + 1 < arguments.size())
            expanded << arguments[++i];
    }
    return expanded;
}

QString HelpText(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    // Anchored to the start of the text, so the same words further down stay as they are.
    text.replace(QRegularExpression("^Usage: \\S+"), "Usage: " + program);
    return text;
}
