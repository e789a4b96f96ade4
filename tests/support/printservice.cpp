/*
 * Controls the private CUPS schedulers of the test fixture and tells what they did. The root
 * folder comes from the environment, and the sockets, pid file, spool, log and output are found
 * below it. Commands run as child programs pointed at one scheduler's socket, while job and log
 * queries open a libcups connection of their own, so neither depends on the server that Use has
 * set. A test asks UnavailableReason first, because without the root folder the paths lead
 * nowhere.
 */
#include "printservice.h"

#include "platform/core/cups/cupsbackend.h"
#include "platform/core/printer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cups/cups.h>

namespace print_service {
namespace {

QString root() {
    return qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE");
}

QString folder(Scheduler scheduler) {
    switch (scheduler) {
    case WithPdfPrinter:
        return root() + "/pdf";
    case Empty:
        return root() + "/empty";
    case Stopped:
        return root() + "/stopped";
    }
    return {};
}

QString script() {
    return qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE_SCRIPT");
}

// CUPS_SERVER goes into the child's environment alone, so this process keeps its own server. A
// program that does not start, outlasts 30 s, crashes or exits with a code other than 0 gives
// false.
bool run(const QString& program, const QStringList& arguments, Scheduler scheduler) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", Socket(scheduler));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (process.waitForStarted() && process.waitForFinished(30000) &&
        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    qWarning() << program << arguments << "failed:" << process.readAllStandardError();
    return false;
}

} // namespace

QString UnavailableReason() {
    if (root().isEmpty())
        return "LANTERNFOLD_PRINT_SERVICE is not set";
    QFile unavailable(root() + "/unavailable");
    if (unavailable.open(QIODevice::ReadOnly))
        return QString::fromUtf8(unavailable.readAll()).trimmed();
    if (!QFile::exists(Socket(WithPdfPrinter)))
        return "no scheduler at " + Socket(WithPdfPrinter);
    return {};
}

QString Socket(Scheduler scheduler) {
    return folder(scheduler) + "/cups.sock";
}

void Use(Scheduler scheduler) {
    UseSocket(Socket(scheduler));
}

void UseSocket(const QString& socket) {
    const QByteArray path = socket.toLocal8Bit();
    // Both are needed: libcups keeps what cupsSetServer sets for the calling thread only, while
    // other threads and child processes take their server from the variable.
    qputenv("CUPS_SERVER", path);
    cupsSetServer(path.constData());
}

void InstallCupsPrinter(Scheduler scheduler) {
    Use(scheduler);
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
}

bool SelectPrinter(const std::string& name) {
    // A printer that only DNS-SD announces may be missed by one list's short browse.
    constexpr int listReads = 4;
    for (int read = 0; read < listReads; ++read) {
        // The list is first read as it stands; only the second to fourth reads refresh it, so a
        // printer already listed costs no refresh.
        if (read > 0)
            Printer().Refresh();
        const std::vector<std::string>& printers = Printer().Printers();
        const auto found = std::find(printers.begin(), printers.end(), name);
        if (found != printers.end()) {
            Printer().SetPrinterIndex(int(found - printers.begin()));
            return true;
        }
    }
    return false;
}

bool Lpadmin(const QStringList& arguments, Scheduler scheduler) {
    return run("lpadmin", arguments, scheduler);
}

bool CancelJobs(const QString& queue) {
    return run("cancel", {"-a", queue}, WithPdfPrinter);
}

QStringList SpooledDocuments() {
    QDir spool(folder(WithPdfPrinter) + "/spool");
    // cupsd names a document d, the job number padded to five digits, then the document's number,
    // so sorting by name puts d00009-001 before d00010-001.
    QStringList found = spool.entryList({"d*-001"}, QDir::Files, QDir::Name);
    for (QString& name : found)
        name = spool.filePath(name);
    return found;
}

bool StopQueue(const QString& queue) {
    return run("cupsdisable", {queue}, WithPdfPrinter);
}

bool StartQueue(const QString& queue) {
    return run("cupsenable", {queue}, WithPdfPrinter);
}

bool AddPdfPrinter(const QString& name, const QString& ppd) {
    QStringList arguments{"add-pdf", folder(WithPdfPrinter), name};
    if (!ppd.isEmpty())
        arguments << ppd;
    return run(script(), arguments, WithPdfPrinter);
}

namespace {
QString schedulerPid() {
    QFile pid(folder(WithPdfPrinter) + "/cupsd.pid");
    return pid.open(QIODevice::ReadOnly) ? QString::fromLatin1(pid.readAll()).trimmed() : QString();
}

bool signal(const char* name) {
    const QString pid = schedulerPid();
    return !pid.isEmpty() && QProcess::execute("kill", {name, pid}) == 0;
}
} // namespace

bool Kill() {
    if (!signal("-KILL"))
        return false;
    // Gone, as a crashed scheduler is, before anything asks it again.
    const QString proc = "/proc/" + schedulerPid();
    // /proc shows a dead process until its parent collects it, so state Z, which follows the
    // bracketed name in stat, counts as gone too. The wait is at most 100 times 10 ms, about a
    // second.
    for (int i = 0; i < 100 && QFile::exists(proc + "/stat"); ++i) {
        QFile stat(proc + "/stat");
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            break;
        QThread::msleep(10);
    }
    return true;
}

bool Freeze() {
    return signal("-STOP");
}

bool Thaw() {
    return signal("-CONT");
}

bool Restart(bool forgetJobs) {
    if (!run(script(), {"stop", folder(WithPdfPrinter)}, WithPdfPrinter))
        return false;
    // Done between stop and start, as a running scheduler could write its jobs down again. The job
    // files and job.cache go together, since cupsd can learn of old jobs from either.
    if (forgetJobs) {
        QDir spool(folder(WithPdfPrinter) + "/spool");
        for (const QString& name : spool.entryList({"c*", "d*"}, QDir::Files))
            spool.remove(name);
        QFile::remove(folder(WithPdfPrinter) + "/cache/job.cache");
    }
    return run(script(), {"start", folder(WithPdfPrinter)}, WithPdfPrinter);
}

QString OutputFolder() {
    return folder(WithPdfPrinter) + "/out";
}

QString AccessLog() {
    return folder(WithPdfPrinter) + "/log/access_log";
}

namespace {
// A connection of its own to the scheduler with the PDF printer, whatever the program
// uses; nullptr when it does not answer.
http_t* connectToPdfScheduler() {
    // A frozen process still has its socket, and the kernel can take the connection for it, so
    // connecting may succeed while no answer comes; the shorter limit set below is what ends that
    // wait.
    http_t* http = httpConnect2(Socket(WithPdfPrinter).toLocal8Bit().constData(), 0, nullptr,
                                AF_LOCAL, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    // A frozen scheduler must not hold a test for libcups's own minute.
    if (http)
        httpSetTimeout(http, 2.0, nullptr, nullptr);
    return http;
}

// The scheduler logs a request just after writing its answer, so a client can be a step
// ahead of the log. It handles one request at a time: once the answer to a marker
// request of our own is logged, so is every answer before it.
constexpr char logMarker[] = " CUPS-Get-Classes ";

QString settledAccessLog() {
    QFile log(AccessLog());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const auto read = [&log] {
        log.seek(0);
        return QString::fromLatin1(log.readAll());
    };
    // Markers of earlier calls stay in the log, so the wait is for one more than now: with 2 there
    // already, it ends at 3. If none comes, it ends after 5 s with the log as it is.
    const int markersBefore = read().count(logMarker);
    if (http_t* http = connectToPdfScheduler()) {
        ippDelete(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_CLASSES), "/"));
        httpClose(http);
    }
    const int markerWaitMs = 5000;
    QElapsedTimer waited;
    waited.start();
    QString text = read();
    while (text.count(logMarker) == markersBefore && waited.elapsed() < markerWaitMs) {
        QThread::msleep(5);
        text = read();
    }
    QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // The marker lines go, so that counting does not change the count; a CUPS-Get-Classes request
    // of the program itself is left out with them.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.contains(logMarker); }),
                lines.end());
    // The last line gets its newline back, so three requests hold three newlines, which is what
    // AccessLogRequests counts.
    return lines.isEmpty() ? QString() : lines.join('\n') + '\n';
}
} // namespace

int AccessLogRequests() {
    return QFile::exists(AccessLog()) ? int(settledAccessLog().count('\n')) : -1;
}

int AccessLogCount(const QString& operation) {
    // The spaces ask for a whole word, so a longer operation name that contains this one is not
    // counted.
    return QFile::exists(AccessLog()) ? int(settledAccessLog().count(" " + operation + " ")) : -1;
}

int ActiveJobs(const QString& queue) {
    http_t* http = connectToPdfScheduler();
    if (!http)
        return -1;
    const QByteArray name = queue.toLocal8Bit();
    cups_job_t* jobs = nullptr;
    // No queue name means every queue, and 0 asks for the jobs of all users. A failed request
    // gives -1, for which cupsFreeJobs has nothing to free.
    const int count = cupsGetJobs2(http, &jobs, queue.isEmpty() ? nullptr : name.constData(), 0,
                                   CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return count;
}

QStringList WaitForPdfs(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QStringList found;
    // A PDF is whole once the scheduler has finished its job.
    for (;;) {
        found = QDir(OutputFolder()).entryList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed);
        // Jobs are asked for only once enough files are there, and the -1 of a scheduler that does
        // not answer is not taken for idle. At the time limit the list goes back as it is, perhaps
        // shorter than count.
        if ((found.size() >= count && ActiveJobs({}) == 0) || timer.elapsed() >= timeoutMs)
            break;
        QThread::msleep(100);
    }
    for (QString& name : found)
        name = OutputFolder() + "/" + name;
    return found;
}

QStringList PdfsOnceIdle(int timeoutMs) {
    return WaitForPdfs(0, timeoutMs);
}

QString DriverlessUnavailableReason() {
    const QString folder = root() + "/driverless";
    QFile unavailable(folder + "/unavailable");
    if (unavailable.open(QIODevice::ReadOnly))
        return QString::fromUtf8(unavailable.readAll()).trimmed();
    if (!QFile::exists(folder + "/name"))
        return "the suite started no driverless printer for this test";
    return {};
}

namespace {
QString driverlessFolder(Driverless printer) {
    return root() + (printer == Driverless::Borderless ? "/driverless/borderless" : "/driverless");
}
} // namespace

QString DriverlessPrinter(Driverless printer) {
    QFile name(driverlessFolder(printer) + "/name");
    return name.open(QIODevice::ReadOnly) ? QString::fromUtf8(name.readAll()).trimmed() : QString();
}

QString DriverlessReceived(Driverless printer) {
    return driverlessFolder(printer) + "/received";
}

bool AddDriverlessQueue(Driverless printer) {
    QFile port(driverlessFolder(printer) + "/port");
    if (!port.open(QIODevice::ReadOnly))
        return false;
    const QString uri =
        "ipp://127.0.0.1:" + QString::fromLatin1(port.readAll()).trimmed() + "/ipp/print";
    // With -m everywhere the printer itself is asked what it can do, so it must be running. -E
    // after -p enables the queue and lets it accept jobs; before -p it would ask for encryption.
    return Lpadmin({"-p", DriverlessPrinter(printer), "-v", uri, "-m", "everywhere", "-E"});
}

void UseDriverlessBus() {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            ("unix:path=" + root() + "/driverless/bus.sock").toLocal8Bit());
}

} // namespace print_service
