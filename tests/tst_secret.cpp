#include "platform/core/secret.h"

#include <QtTest>
#include <cstring>
#include <new>
#include <string>

// A password leaves no byte behind in the program's own storage: neither when it is let
// go nor when a shorter one replaces it, in the short form that std::string keeps inside
// the object as in the long one it keeps on the heap.
class TestSecret : public QObject {
    Q_OBJECT

private slots:
    void wipedWhenLetGo_data();
    void wipedWhenLetGo();
    void wipedWhenReplaced();
};

namespace {

// Whether storage still holds text but for its first byte, which clearing a string alone
// overwrites.
bool holds(const unsigned char* storage, std::size_t size, const std::string& text) {
    return std::search(storage, storage + size, text.begin() + 1, text.end()) != storage + size;
}

} // namespace

void TestSecret::wipedWhenLetGo_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("short, inside the object") << "Pass-7";
    QTest::newRow("long, on the heap") << "a-passphrase-of-forty-characters-or-more!";
}

void TestSecret::wipedWhenLetGo() {
    QFETCH(QString, password);
    const std::string text = password.toStdString();
    alignas(Secret) unsigned char storage[sizeof(Secret)];
    auto* secret = new (storage) Secret;
    secret->Assign(text);
    const char* heap = secret->c_str();
    const bool onHeap = !holds(storage, sizeof storage, text);
    QCOMPARE(secret->View(), std::string_view(text));
    if (onHeap) {
        // Wiped in place before the heap gets it back.
        secret->Wipe();
        QVERIFY(std::all_of(heap, heap + text.size(), [](char c) { return c == 0; }));
    }
    secret->~Secret();
    QVERIFY(!holds(storage, sizeof storage, text));
}

void TestSecret::wipedWhenReplaced() {
    alignas(Secret) unsigned char storage[sizeof(Secret)];
    auto* secret = new (storage) Secret;
    secret->Assign("Pass-7-long");
    secret->Assign("abc");
    QCOMPARE(secret->View(), std::string_view("abc"));
    QVERIFY(!holds(storage, sizeof storage, "-long"));
    secret->~Secret();
}

QTEST_APPLESS_MAIN(TestSecret)
#include "tst_secret.moc"
