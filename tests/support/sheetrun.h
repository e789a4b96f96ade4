#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The sheet command as the tests run it: the one built beside them.
QString SheetCommand();

// What a run of the sheet command said and how it ended; status -1 where it did not end
// by itself within its limit.
struct SheetRun {
    int status = -1;
    QString out, err;
};

SheetRun RunSheet(const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int limitMs = 60000);

// The environment without a display: no X server or Wayland compositor to reach.
QProcessEnvironment NoDisplay();

// What pdfinfo says of a PDF; empty where it does not answer.
QString PdfInfo(const QString& pdf);
