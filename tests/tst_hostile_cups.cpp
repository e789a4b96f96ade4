#include "failure.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr char queue[] = "Hostile";

QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

using Edits = QList<QPair<QByteArray, QByteArray>>; // a line of the PPD, and what replaces it

} // namespace

// A print server's description of its queue is outside input: a paper, a printable area
// or a resolution that no printer has fails the read with what was impossible, before
// anything is drawn or sent, instead of printing nonsense or dividing by zero.
class TestHostileCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        REQUIRE_PRINT_SERVICE();
        CreateTagKinds();
    }
    void init() { seams_ = std::make_unique<PrintSeams>(); }
    void cleanup() {
        seams_.reset();
        print_service::Lpadmin({"-x", queue});
    }
    void impossibleMetrics_data();
    void impossibleMetrics();

private:
    std::unique_ptr<PrintSeams> seams_;
};

void TestHostileCups::impossibleMetrics_data() {
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("message");
    const QByteArray dimension = "*PaperDimension A4/A4: \"595 842\"";
    const QByteArray area = "*ImageableArea A4/A4: \"0 0 595 842\"";
    QTest::newRow("a paper 60,000 points wide at 2,863,311 dpi (a division by zero's crash)")
        << Edits{{dimension, "*PaperDimension A4/A4: \"60000 842\""},
                 {area, "*ImageableArea A4/A4: \"0 0 60000 842\""},
                 {"HWResolution[300 300]", "HWResolution[2863311 300]"}}
        << "The printer reports an impossible resolution: 2863311 x 300 dpi";
    QTest::newRow("a paper of negative size")
        << Edits{{dimension, "*PaperDimension A4/A4: \"-595 -842\""},
                 {area, "*ImageableArea A4/A4: \"-0 -0 -595 -842\""}}
        << "The printer reports an impossible paper: -595 x -842 points";
    QTest::newRow("a printable area ten times the paper")
        << Edits{{area, "*ImageableArea A4/A4: \"0 0 6000 9000\""}}
        << "The printer reports an impossible printable area: 6000 x 9000 points";
    QTest::newRow("a printable area whose left lies right of its right")
        << Edits{{area, "*ImageableArea A4/A4: \"577 36 18 806\""}}
        << "The printer reports an impossible printable area: -559 x 770 points";
    QTest::newRow("an infinite paper") << Edits{{dimension, "*PaperDimension A4/A4: \"inf 842\""}}
                                       << "The printer reports an impossible paper: inf x 842 "
                                          "points";
}

void TestHostileCups::impossibleMetrics() {
    QFETCH(Edits, edits);
    QFETCH(QString, message);
    QFile original(print_service::pdfPrinterPpd);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray ppd = original.readAll();
    for (const auto& [line, replacement] : edits) {
        QVERIFY2(ppd.contains(line), line.constData());
        ppd.replace(line, replacement);
    }
    const QTemporaryDir folder;
    QFile crafted(folder.filePath("hostile.ppd"));
    QVERIFY(crafted.open(QIODevice::WriteOnly) && crafted.write(ppd) == ppd.size());
    crafted.close();
    QVERIFY(print_service::AddPdfPrinter(queue, crafted.fileName()));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter(queue));
    const TestHome home;
    home.writeLog(previousLog);
    const int createsBefore = print_service::AccessLogCount("Create-Job");

    QCOMPARE(runJob(), message);
    QCOMPARE(home.readLog(), previousLog);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
    QCOMPARE(print_service::ActiveJobs(queue), 0);
}

QTEST_MAIN(TestHostileCups)
#include "tst_hostile_cups.moc"
