/*
 * Checks how Beside splits a job over two threads: the work given to Run goes to a second thread
 * while the caller repeats its turn, and Run comes back once the work has ended. A failure on
 * either side leaves Run as an exception, which FailureOf turns into its message. The plain
 * variables that the work writes are therefore read only after Run.
 */
#include "failure.h"
#include "platform/core/beside.h"
#include "platform/core/errors.h"

#include <QtTest>
#include <atomic>
#include <thread>

// Work run on a thread of its own while the calling thread takes its turns.
class TestBeside : public QObject {
    Q_OBJECT

private slots:
    void workRunsBesideTheWaitingThread();
    void withoutATurnWorkRunsHere();
    void workFailurePassesToTheCaller();
    void aFailingTurnInterruptsTheWorkAndEndsIt();
};

void TestBeside::workRunsBesideTheWaitingThread() {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    // Atomic because the caller sets it while the worker reads it; turns can be a plain int, as
    // the turn alone counts it.
    std::atomic<bool> release{false};
    int turns = 0;
    bool turnsOnCaller = true;
    Beside([&] {
        turnsOnCaller = turnsOnCaller && std::this_thread::get_id() == caller;
        // The work ends only once the caller has had its turns during it.
        if (++turns == 3)
            release = true;
    }).Run([&] {
        worker = std::this_thread::get_id();
        while (!release)
            std::this_thread::yield();
    });
    QVERIFY(worker != caller);
    QVERIFY(turnsOnCaller);
    // Not exactly 3: further turns may pass before Run sees that the work has ended.
    QVERIFY(turns >= 3);
}

void TestBeside::withoutATurnWorkRunsHere() {
    std::thread::id worker;
    Beside({}).Run([&] { worker = std::this_thread::get_id(); });
    QCOMPARE(worker, std::this_thread::get_id());
}

void TestBeside::workFailurePassesToTheCaller() {
    const QString failure =
        FailureOf([] { Beside([] {}).Run([] { throw EPrinter("The printer is not valid"); }); });
    QCOMPARE(failure, QString("The printer is not valid"));
}

void TestBeside::aFailingTurnInterruptsTheWorkAndEndsIt() {
    std::atomic<bool> interrupted{false};
    bool workEnded = false;
    const QString failure = FailureOf([&] {
        Beside([] {
            throw Exception("Stopped by the user");
        }).InterruptingWith([&] {
              // The work spins until this flag is set, so without the interruption it would not
              // end.
              interrupted = true;
          }).Run([&] {
            while (!interrupted)
                std::this_thread::yield();
            workEnded = true;
        });
    });
    QCOMPARE(failure, QString("Stopped by the user"));
    // Run returned only after the work had ended.
    QVERIFY(workEnded);
}

QTEST_GUILESS_MAIN(TestBeside)
#include "tst_beside.moc"
