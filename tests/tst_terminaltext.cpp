/*
 * Feeds raw bytes to TerminalText and compares the result with the exact text expected. Readable
 * UTF-8 must come through unchanged, while control characters, backslashes and malformed bytes
 * must come out as visible escapes.
 */
#include "terminaltext.h"

#include <QtTest>

// Outside text as the sheet command shows it on a terminal.
class TestTerminalText : public QObject {
    Q_OBJECT

private slots:
    void shownAsText_data();
    void shownAsText();
};

void TestTerminalText::shownAsText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("a plain name") << QByteArray("Office-Laser_2") << QByteArray("Office-Laser_2");
    QTest::newRow("letters outside ASCII")
        << QByteArray("B\xc3\xbcro-Drucker \xe2\x82\xac \xf0\x9f\x96\xa8")
        << QByteArray("B\xc3\xbcro-Drucker \xe2\x82\xac \xf0\x9f\x96\xa8");
    QTest::newRow("a title, a cleared screen and colour")
        << QByteArray("Q\x1b]0;PWNED\a\x1b[2J\x1b[31mRED")
        << QByteArray("Q\\e]0;PWNED\\a\\e[2J\\e[31mRED");
    QTest::newRow("a forged line")
        << QByteArray("Q\r\nFAKE (default)") << QByteArray("Q\\r\\nFAKE (default)");
    // The backslash is doubled so that a typed \e stays distinct from a real escape character,
    // which is shown as \e.
    QTest::newRow("a backslash") << QByteArray("a\\e") << QByteArray("a\\\\e");
    QTest::newRow("tab, backspace, delete, NUL-free controls")
        << QByteArray("a\tb\bc\x7f\x01") << QByteArray("a\\tb\\bc\\x7f\\x01");
    // C2 9B is valid UTF-8 for U+009B, so the code point is shown; the lone 9B in the next row
    // decodes to nothing and is shown as a byte. The literals are split because \x would take the
    // 2 as another hex digit.
    QTest::newRow("a C1 control in UTF-8 (CSI)") << QByteArray("a\xc2\x9b"
                                                               "2J")
                                                 << QByteArray("a\\u009b2J");
    QTest::newRow("a C1 byte alone") << QByteArray("a\x9b"
                                                   "2J")
                                     << QByteArray("a\\x9b2J");
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf") << QByteArray("a\\xc0\\xaf");
    QTest::newRow("a sequence cut short") << QByteArray("a\xe2\x82") << QByteArray("a\\xe2\\x82");
    // ED A0 80 would decode to U+D800, which UTF-8 does not allow, so each byte is escaped
    // separately.
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\\xed\\xa0\\x80");
}

void TestTerminalText::shownAsText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(TerminalText(text.toStdString())), shown);
}

QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
