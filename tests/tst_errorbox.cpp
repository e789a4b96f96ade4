/*
 * Checks two pure text rules from tables. ErrorBoxText adds a full stop when the last byte of a
 * message sorts after the full stop, and ApplicationTitle turns a program's path into a caption by
 * dropping folder and extension and leaving only the first letter in upper case.
 */
#include "platform/core/errorbox.h"

#include <QtTest>

// The error box's text and caption rules, without any window.
class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void errorBoxText_data();
    void errorBoxText();
    void applicationTitle_data();
    void applicationTitle();
};

void TestErrorBox::errorBoxText_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("letter") << QByteArray("Division by zero") << QByteArray("Division by zero.");
    QTest::newRow("full stop") << QByteArray("Done.") << QByteArray("Done.");
    // The exclamation mark is 0x21, below the full stop's 0x2e, so nothing is added; the slash
    // further down is 0x2f, just above it.
    QTest::newRow("sorts before the stop") << QByteArray("Really!") << QByteArray("Really!");
    QTest::newRow("bracket") << QByteArray("Code (5)") << QByteArray("Code (5)");
    QTest::newRow("slash sorts after") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("digit") << QByteArray("Code: 1282") << QByteArray("Code: 1282.");
    // The last byte is 0xa9. It has to be compared as unsigned: as a signed char it would be
    // negative and get no full stop.
    QTest::newRow("8-bit last byte") << QByteArray("Caf\xc3\xa9") << QByteArray("Caf\xc3\xa9.");
}

void TestErrorBox::errorBoxText() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(ErrorBoxText(message.toStdString())), text);
}

void TestErrorBox::applicationTitle_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed") << "/usr/bin/lanternfold"
                               << "Lanternfold";
    QTest::newRow("upper case with extension") << "C:/APPS/LANTERNFOLD.EXE"
                                               << "Lanternfold";
    QTest::newRow("test program") << "./tst_fc1"
                                  << "Tst_fc1";
}

void TestErrorBox::applicationTitle() {
    QFETCH(QString, program);
    QTEST(QString::fromStdString(ApplicationTitle(program.toStdString())), "title");
}

QTEST_APPLESS_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
