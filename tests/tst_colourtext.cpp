/*
 * Compares ColourOf with Qt's own QColor on the same texts: names in several spellings,
 * hexadecimal forms of many lengths, and texts that both must refuse. Nearly all checks go through
 * compareWithQt, which asks both sides and reports the text with the two answers when they differ.
 */
#include "colourtext.h"

#include <QColor>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// What --color made of text when Qt read it: the colour, or nullopt.
std::optional<TColor> qtColour(const QString& text) {
    const QColor colour(text);
    if (!colour.isValid())
        return std::nullopt;
    // Any alpha is dropped: Qt reads eight digits with the alpha first, so "#00ffffff" is plain
    // white here.
    return RGB(colour.red(), colour.green(), colour.blue());
}

QString shown(const std::optional<TColor>& colour) {
    return colour ? QString::asprintf("#%06x", unsigned(*colour)) : QString("none");
}

void compareWithQt(const QString& text) {
    // A mismatch fails the test, but QVERIFY2 returns from this helper only, so the caller's loop
    // goes on to the next text.
    const std::optional<TColor> own = ColourOf(text.toStdString());
    const std::optional<TColor> qt = qtColour(text);
    QVERIFY2(own == qt,
             qPrintable(QString("\"%1\": %2, Qt's %3").arg(text, shown(own), shown(qt))));
}

QString randomHex(QRandomGenerator& random, int digits) {
    // The array also ends in a NUL, which the bound sizeof hex - 1 keeps out of the draw.
    static const char hex[] = "0123456789abcdefABCDEF";
    QString text = "#";
    for (int i = 0; i < digits; ++i)
        text += QChar(hex[random.bounded(int(sizeof hex - 1))]);
    return text;
}

} // namespace

// --color takes what Qt's QColor takes, and gives the same colour.
class TestColourText : public QObject {
    Q_OBJECT

private slots:
    void everyNameAsQtReadsIt();
    void hexAsQtReadsIt();
    void refused_data();
    void refused();
};

void TestColourText::everyNameAsQtReadsIt() {
    const QStringList names = QColor::colorNames();
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(names.size() > 100);
    for (const QString& name : names) {
        // Checked by itself, since the comparison also passes when both sides refuse a text.
        QVERIFY2(ColourOf(name.toStdString()), qPrintable(name));
        compareWithQt(name);
        compareWithQt(name.toUpper());
        compareWithQt(name.left(1).toUpper() + name.mid(1));
        // Blanks in and around a name do not count: "blue" becomes " blu\te " and must still be
        // blue.
        compareWithQt(" " + name.left(3) + "\t" + name.mid(3) + " ");
    }
}

void TestColourText::hexAsQtReadsIt() {
    // A fixed seed, so a failing text comes up again on the next run.
    QRandomGenerator random(1218);
    // Qt knows the lengths 3, 6, 8, 9 and 12; the other lengths up to 13 check that both sides
    // refuse.
    for (int digits = 0; digits <= 13; ++digits)
        for (int i = 0; i < 500; ++i)
            compareWithQt(randomHex(random, digits));
    for (const char* edge : {"#000", "#fff", "#000000", "#ffffff", "#00ffffff", "#ff000000",
                             "#000000000", "#fffffffff", "#800800800", "#7ff7ff7ff",
                             "#000000000000", "#ffffffffffff", "#807f807f807f", "#c00000"})
        compareWithQt(edge);
    // Every value of a channel of the forms that round.
    for (int v = 0; v < 0x1000; ++v)
        compareWithQt(QString::asprintf("#000%03x000", v));
    for (int v = 0; v < 0x10000; ++v)
        compareWithQt(QString::asprintf("#0000%04x0000", v));
}

void TestColourText::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("a hash alone") << "#";
    QTest::newRow("too few digits") << "#12";
    QTest::newRow("a digit too many") << "#1234567";
    QTest::newRow("not hexadecimal") << "#ggghhh";
    QTest::newRow("a space inside the digits") << "#12 456";
    QTest::newRow("a space after the digits") << "#123456 ";
    QTest::newRow("no such colour") << "reddish";
    QTest::newRow("a name with a sign") << "red!";
    QTest::newRow("letters outside ASCII") << QString::fromUtf8("r\u00e9d");
    QTest::newRow("a function") << "rgb(255,0,0)";
}

void TestColourText::refused() {
    QFETCH(QString, text);
    // ColourOf must refuse by itself; the comparison then shows that Qt refuses the text too.
    QVERIFY(!ColourOf(text.toStdString()));
    compareWithQt(text);
}

QTEST_APPLESS_MAIN(TestColourText)
#include "tst_colourtext.moc"
