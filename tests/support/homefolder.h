#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A log that an earlier job left, for tests that check it is kept or replaced.
inline const QByteArray previousLog = "the previous job's log\r\n";

// A home folder of the test's own, so that the log lands where the test reads it.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    // Where the program puts its log for this home folder.
    QString logPath() const;
    QByteArray readLog() const;
    void writeLog(const QByteArray& bytes) const;
    // Names in the folder other than the log itself.
    QStringList strayFiles() const;

    // A small tmpfs mounted over the folder (root only); false when it cannot be.
    // With inodes > 0 it holds that many files and folders, itself included.
    bool mountSmallDisk(int kilobytes, int inodes = 0);
    bool remountReadOnly();
    // Fills the mounted disk to the last byte.
    void fillDisk();

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    bool mounted_ = false;
};
