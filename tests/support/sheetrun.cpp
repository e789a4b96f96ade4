/*
 * Runs the sheet command and pdfinfo as child processes and hands back what they wrote, waiting
 * for each within a limit.
 */
#include "sheetrun.h"

#include <QCoreApplication>
#include <QProcess>

QString SheetCommand() {
    return QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
}

SheetRun RunSheet(const QStringList& arguments, const QProcessEnvironment& env, int limitMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(SheetCommand(), arguments);
    SheetRun run;
    // A command that cannot start, runs past limitMs or crashes leaves here with status -1 and
    // both texts empty, even if it had written something.
    if (!process.waitForFinished(limitMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, as it would choose Qt's platform plugin whether or not there is a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    return env;
}

QString PdfInfo(const QString& pdf) {
    QProcess info;
    info.start("pdfinfo", {pdf});
    return info.waitForFinished(30000) ? QString::fromUtf8(info.readAllStandardOutput())
                                       : QString();
}
