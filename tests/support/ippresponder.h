#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cups/ipp.h>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A print server of the test's own on a Unix socket, as a hostile or broken one would
// be: every IPP request gets the printer that describe() fills in, as the one printer
// the server has and its default; a GET (a queue's PPD) gets 404. It notes the
// operations it was asked for.
class IppResponder {
public:
    using Describe = std::function<void(ipp_t* printer)>;
    explicit IppResponder(Describe describe);
    ~IppResponder();
    IppResponder(const IppResponder&) = delete;
    IppResponder& operator=(const IppResponder&) = delete;

    QString Socket() const { return dir_.filePath("cups.sock"); }
    // Empty while it listens.
    QString Failure() const { return failure_; }
    std::vector<ipp_op_t> Operations() const;

    // The attributes that libcups needs of a printer that is idle and takes jobs, in
    // printer's group: its name, URI and state, A4 paper, 300 dpi unless told not to.
    static void AddIdlePrinter(ipp_t* printer, const char* name, bool resolution = true);

private:
    void serve();
    void answer(int client);

    QTemporaryDir dir_;
    Describe describe_;
    QString failure_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<ipp_op_t> operations_;
    std::thread thread_;
};
