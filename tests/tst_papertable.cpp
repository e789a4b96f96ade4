#include "platform/core/cups/papertable.h"
#include "platform/core/page/pageframe.h"
#include "printerdescriptions.h"
#include "printservice.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <cups/cups.h>

namespace {

constexpr double hundredthsPerPoint = 2540 / pointsPerInch;

// The paper's size in the hundredths of a millimetre the media table keeps.
QString hundredths(const Paper& paper) {
    return QString("%1 x %2")
        .arg(std::lround(paper.sizePoints.width() * hundredthsPerPoint))
        .arg(std::lround(paper.sizePoints.height() * hundredthsPerPoint));
}

QString hundredths(const pwg_media_t& media) {
    return QString("%1 x %2").arg(media.width).arg(media.length);
}

// The *PageSize choices of a description.
QStringList pageSizes(const QByteArray& ppd) {
    static const QRegularExpression choice(R"(^\*PageSize ([^/:\s]+))",
                                           QRegularExpression::MultilineOption);
    QStringList names;
    for (const QRegularExpressionMatch& m : choice.globalMatch(QString::fromLatin1(ppd)))
        names << m.captured(1);
    return names;
}

} // namespace

// Papers by name are the print system's: libcups's media table, as queues name them.
class TestPaperTable : public QObject {
    Q_OBJECT

private slots:
    void documentedPapers_data();
    void documentedPapers();
    void standardPapersAreTheMediaTables();
    void everyVendorPageSize_data();
    void everyVendorPageSize();
};

void TestPaperTable::documentedPapers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pwg"); // the table's entry it is; empty: none
    QTest::addColumn<QString>("key");
    QTest::newRow("a4") << "a4"
                        << "iso_a4_210x297mm"
                        << "A4";
    QTest::newRow("A4") << "A4"
                        << "iso_a4_210x297mm"
                        << "A4";
    QTest::newRow("letter") << "letter"
                            << "na_letter_8.5x11in"
                            << "Letter";
    QTest::newRow("LETTER") << "LETTER"
                            << "na_letter_8.5x11in"
                            << "Letter";
    QTest::newRow("legal") << "legal"
                           << "na_legal_8.5x14in"
                           << "Legal";
    QTest::newRow("a5") << "a5"
                        << "iso_a5_148x210mm"
                        << "A5";
    QTest::newRow("a3") << "a3"
                        << "iso_a3_297x420mm"
                        << "A3";
    QTest::newRow("a0") << "a0"
                        << "iso_a0_841x1189mm"
                        << "A0";
    // PPD's B5 is JIS B5, as the queues have it; ISO B5 is ISOB5.
    QTest::newRow("b5") << "b5"
                        << "jis_b5_182x257mm"
                        << "B5";
    QTest::newRow("ISOB5") << "ISOB5"
                           << "iso_b5_176x250mm"
                           << "ISOB5";
    QTest::newRow("executive, as libpaper has it") << "executive"
                                                   << "na_executive_7.25x10.5in"
                                                   << "Executive";
    QTest::newRow("tabloid") << "tabloid"
                             << "na_ledger_11x17in"
                             << "Tabloid";
    QTest::newRow("EnvDL") << "EnvDL"
                           << "iso_dl_110x220mm"
                           << "EnvDL";
    QTest::newRow("env10") << "env10"
                           << "na_number-10_4.125x9.5in"
                           << "Env10";
    QTest::newRow("a PWG name") << "iso_a3_297x420mm"
                                << "iso_a3_297x420mm"
                                << "A3";
    QTest::newRow("a legacy IPP name") << "na-legal"
                                       << "na_legal_8.5x14in"
                                       << "Legal";
    QTest::newRow("a size by its measures") << "Custom.8x10in"
                                            << "custom_8x10in_8x10in"
                                            << "8x10";
    QTest::newRow("millimetres") << "100x150mm"
                                 << "om_100x150mm_100x150mm"
                                 << "100x150mm";
    QTest::newRow("a name of Qt's alone") << "Ledger"
                                          << ""
                                          << "";
    QTest::newRow("no paper") << "paper"
                              << ""
                              << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("a size of nothing") << "Custom.0x0in"
                                       << ""
                                       << "";
}

void TestPaperTable::documentedPapers() {
    QFETCH(QString, name);
    QFETCH(QString, pwg);
    QFETCH(QString, key);
    const std::optional<Paper> paper = PaperNamed(name.toStdString());
    if (pwg.isEmpty()) {
        QVERIFY2(!paper, qPrintable(paper ? QString::fromStdString(paper->key) : QString()));
        return;
    }
    QVERIFY(paper);
    QCOMPARE(QString::fromStdString(paper->key), key);
    const pwg_media_t* media = pwgMediaForPWG(pwg.toLatin1().constData());
    QVERIFY(media);
    QCOMPARE(hundredths(*paper), hundredths(*media));
    QCOMPARE(paper->marginsPoints, QMarginsF());
}

// The standard papers known without libcups are its media table's, name for name and size
// for size: a file on any of them is the one that libcups's table would have given.
void TestPaperTable::standardPapersAreTheMediaTables() {
    for (const StandardPaper& standard : StandardPaperTable()) {
        const pwg_media_t* media = pwgMediaForPPD(standard.ppd);
        QVERIFY2(media, standard.ppd);
        QCOMPARE(QString(media->ppd), QString(standard.ppd));
        QCOMPARE(QString(media->pwg), QString(standard.pwg));
        QCOMPARE(media->width, standard.widthHundredthsMm);
        QCOMPARE(media->length, standard.lengthHundredthsMm);
    }
}

void TestPaperTable::everyVendorPageSize_data() {
    QTest::addColumn<QString>("source");
    // The papers whose size the vendor gives otherwise than the table, by more than a
    // point; a queue prints on its description's own.
    QTest::addColumn<QStringList>("otherwise");
    const QString hp = "hplip-data:0/ppd/hplip/HP/";
    const QString openprinting = "openprinting-ppds:0/ppd/openprinting/";
    // HP's B4 and B5 are ISO's (176 x 250 mm), the table's JIS's; its SuperB is 13 x 19 in.
    QTest::newRow("HP LaserJet 4250") << hp + "hp-laserjet_4250-pcl3.ppd" << QStringList{"B5"};
    QTest::newRow("HP Deskjet 1220c")
        << hp + "hp-deskjet_1220c.ppd" << QStringList{"B5", "SuperB", "B4"};
    QTest::newRow("Brother HL-2600CN")
        << openprinting + "Brother/BR2600CN_GPL.ppd" << QStringList{};
    // "2.75x3" is a card of 2.75 x 5 in.
    QTest::newRow("Brother HL-5050")
        << openprinting + "Brother/BR5050_2_GPL.ppd" << QStringList{"2.75x3"};
    QTest::newRow("Samsung C140x")
        << openprinting + "Samsung/PS/Samsung_C140x_Series.ppd" << QStringList{};
    QTest::newRow("Canon iR-ADV 400") << openprinting + "Canon/cnadv400x1g.ppd" << QStringList{};
    // Lexmark's Folio is 8.5 x 13 in, the table's 210 x 330 mm.
    QTest::newRow("Lexmark E460dw")
        << openprinting + "Lexmark/Lexmark_E460dw.ppd" << QStringList{"Folio"};
    QTest::newRow("OKI C5700") << openprinting + "Oki/OK5700_a.ppd" << QStringList{};
    // Gutenprint gives these papers other sizes of their own.
    QTest::newRow("Epson Stylus Photo R200, Gutenprint")
        << "gutenprint.5.3://escp2-r200/expert"
        << QStringList{"Postcard", "B5", "B6", "B8", "Oficio"};
    QTest::newRow("cups-pdf") << print_service::pdfPrinterPpd << QStringList{"A5", "SuperB"};
}

// Each paper that a vendor's description names is the table's paper of that name, and a
// name the table lacks is refused.
void TestPaperTable::everyVendorPageSize() {
    QFETCH(QString, source);
    QFETCH(QStringList, otherwise);
    const QByteArray ppd = PpdText(source);
    if (ppd.isEmpty())
        QSKIP(qPrintable("not installed: " + source));
    const QStringList names = pageSizes(ppd);
    QVERIFY(!names.isEmpty());
    int known = 0;
    QStringList departures;
    for (const QString& name : names) {
        const std::optional<Paper> paper = PaperNamed(name.toStdString());
        const pwg_media_t* media = pwgMediaForPPD(name.toLatin1().constData());
        QVERIFY2(bool(paper) == bool(media), qPrintable(name));
        if (!paper)
            continue;
        ++known;
        QCOMPARE(QString::fromStdString(paper->key), QString::fromLatin1(media->ppd));
        QCOMPARE(hundredths(*paper), hundredths(*media));
        const QList<double> sheet = PpdNumbers(ppd, "PaperDimension", name);
        QCOMPARE(sheet.size(), 2);
        if (std::abs(paper->sizePoints.width() - sheet[0]) > 1 ||
            std::abs(paper->sizePoints.height() - sheet[1]) > 1)
            departures << name;
    }
    QVERIFY(known > 0);
    QCOMPARE(departures.join(", "), otherwise.join(", "));
}

QTEST_APPLESS_MAIN(TestPaperTable)
#include "tst_papertable.moc"
