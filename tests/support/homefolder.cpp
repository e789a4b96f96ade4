/*
 * Points HOME at a temporary folder for the object's lifetime, so that the log path is worked out
 * inside it, and can lay a small tmpfs over that folder to make writes fail for lack of space or
 * on a read-only disk. remountReadOnly needs a successful mountSmallDisk first.
 */
#include "homefolder.h"

#include "printjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

TestHome::TestHome() : oldHome_(qgetenv("HOME")) {
    qputenv("HOME", dir_.path().toLocal8Bit());
}

TestHome::~TestHome() {
    // Unmounted before dir_ is destroyed and removes the folder; -l detaches the mount even while
    // something still uses it.
    if (mounted_)
        QProcess::execute("umount", {"-l", path()});
    qputenv("HOME", oldHome_);
}

QString TestHome::logPath() const {
    return QString::fromStdString(PrintLogPath());
}

QByteArray TestHome::readLog() const {
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestHome::writeLog(const QByteArray& bytes) const {
    QFile file(logPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList TestHome::strayFiles() const {
    QStringList names =
        QDir(path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(QFileInfo(logPath()).fileName());
    // The file that fillDisk leaves is the test's own, so it does not count as stray.
    names.removeAll("filler");
    return names;
}

bool TestHome::mountSmallDisk(int kilobytes, int inodes) {
    if (geteuid() != 0)
        return false;
    // For 64 kilobytes and 4 inodes the options read "size=64k,nr_inodes=4".
    QString options = QString("size=%1k").arg(kilobytes);
    if (inodes > 0)
        options += QString(",nr_inodes=%1").arg(inodes);
    mounted_ = QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", path()}) == 0;
    return mounted_;
}

bool TestHome::remountReadOnly() {
    return mounted_ && QProcess::execute("mount", {"-o", "remount,ro", path()}) == 0;
}

void TestHome::fillDisk() {
    QFile filler(path() + "/filler");
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(512, 'x');
    // QFile buffers writes, so each block is flushed to learn whether the disk took it; single
    // bytes then fill what is too small for a block.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}
