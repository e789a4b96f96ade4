#pragma once

#include <QCommandLineParser>
#include <QStringList>

// The shell's conventions for the command's options, where Qt's parser has others.

// The arguments with each unambiguous abbreviation of a long option written out, as
// getopt_long takes them ("--len 3" for "--length 3"); a value is never read as an
// option. Throws UsageError as getopt_long words it: naming the candidates where an
// abbreviation fits several options, and for an option that there is not.
QStringList WithAbbreviationsExpanded(const QStringList& arguments,
                                      const QList<QCommandLineOption>& given);

// The help text with the program's name, not the path it was started by, in its Usage
// line, and without Qt's own options.
QString HelpText(const QCommandLineParser& parser, const QString& program);
