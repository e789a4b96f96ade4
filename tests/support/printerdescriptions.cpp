/*
 * Fetches printer descriptions (PPDs) from a file or from a CUPS driver program, and reads or
 * rewrites entries in them by regular expression. The text is handed on as bytes and edited as
 * Latin-1, which maps each byte to one character, so what an edit does not touch comes back
 * unchanged.
 */
#include "printerdescriptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace {

constexpr double pointsPerInch = 72;

QByteArray driverOutput(const QString& driver, const QString& source) {
    QProcess cat;
    cat.start(driver, {"cat", source});
    return cat.waitForFinished(60000) && cat.exitCode() == 0 ? cat.readAllStandardOutput()
                                                             : QByteArray();
}

// Group 1 runs up to the opening quote and group 2 is the value. The / or : after the paper keeps
// A5 from matching A5.Duplex.
QRegularExpression paperLine(const QString& keyword, const QString& paper) {
    return QRegularExpression(QString(R"re(^(\*%1 %2[/:][^"]*")([^"]*)")re")
                                  .arg(keyword, QRegularExpression::escape(paper)),
                              QRegularExpression::MultilineOption);
}

} // namespace

// A driver program unpacks its whole archive for each entry (openprinting-ppds: 1.5 s of
// a core), so the text is kept in the test output folder for that version of the program.
QByteArray PpdText(const QString& source) {
    if (source.startsWith('/')) {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const QString driver = "/usr/lib/cups/driver/" + source.section(':', 0, 0);
    const QByteArray version =
        (source + QFileInfo(driver).lastModified().toString(Qt::ISODateWithMs)).toUtf8();
    const QString folder = qEnvironmentVariable("LANTERNFOLD_TEST_OUTPUT") + "/ppd";
    const QString kept =
        folder + "/" + QCryptographicHash::hash(version, QCryptographicHash::Md5).toHex() + ".ppd";
    QFile cached(kept);
    if (cached.open(QIODevice::ReadOnly))
        return cached.readAll();
    const QByteArray text = driverOutput(driver, source);
    QSaveFile keep(kept);
    // Empty output is not kept, so a driver that failed is run again next time. QSaveFile puts the
    // file under its name only at commit, so another test never reads half a text.
    if (!text.isEmpty() && QDir().mkpath(folder) && keep.open(QIODevice::WriteOnly) &&
        keep.write(text) == text.size())
        keep.commit();
    return text;
}

QList<double> PpdNumbers(const QByteArray& ppd, const QString& keyword, const QString& paper) {
    QList<double> numbers;
    const QRegularExpressionMatch found = paperLine(keyword, paper).match(QString::fromLatin1(ppd));
    for (const QString& n : found.captured(2).split(' ', Qt::SkipEmptyParts))
        numbers << n.toDouble();
    return numbers;
}

QByteArray WithImageableArea(QByteArray ppd, const QString& paper, const QString& area) {
    // The pattern has two groups, so Qt reads \1 before an area of "13 13 407 582" as group 1, not
    // group 11. The match takes in the closing quote, which is therefore added again.
    return QString::fromLatin1(ppd)
        .replace(paperLine("ImageableArea", paper), "\\1" + area + "\"")
        .toLatin1();
}

QByteArray WithOnlyVariantsOf(const QByteArray& ppd, const QString& paper) {
    QString text = QString::fromLatin1(ppd);
    for (const QString keyword : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
        text.remove(QRegularExpression(
            QString(R"(^\*%1 %2[/:][^\n]*\n)").arg(keyword, QRegularExpression::escape(paper)),
            QRegularExpression::MultilineOption));
    return text
        .replace(QRegularExpression(
                     R"(^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension):.*$)",
                     QRegularExpression::MultilineOption),
                 "*Default\\1: " + paper)
        .toLatin1();
}

int WholeDots(double points, int dpi) {
    // 13 points at 300 dpi are 54.17, so 54 dots. The small addition keeps a whole result that
    // floating point left just below its number from losing a dot.
    return int(std::floor(points * dpi / pointsPerInch + 1e-6));
}
