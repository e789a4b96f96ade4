#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

// A Unix-socket proxy in front of a scheduler's socket that holds each request back for
// a while before it passes it on: a slow print service, as its clients meet it. A
// request whose client goes away while it is held never reaches the service. Answers
// pass at once. Requests of one IPP operation can be withheld for good: a service that
// is silent on that step whatever the machine's load, and answers every other.
class DelayProxy {
public:
    explicit DelayProxy(const QString& target);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // Empty when the proxy listens.
    QString Failure() const { return failure_; }
    QString Socket() const { return dir_.filePath("proxy.sock"); }
    // For the requests that begin from now on.
    void SetDelayMs(int ms) { delayMs_ = ms; }
    // Requests of the operation (IPP_OP_SEND_DOCUMENT, say) that begin from now on never
    // reach the service; 0 withholds none.
    void Withhold(int ippOperation) { withheld_ = ippOperation; }
    // Requests of the operation that begin from now on reach the service, which carries
    // them out, but its answer never reaches the client: an answer lost on the way. 0
    // swallows none.
    void SwallowAnswer(int ippOperation) { swallowed_ = ippOperation; }
    // How the proxy answers a queue's PPD (GET /printers/Q.ppd) from now on, itself: as
    // the service does, with a body that never ends, or with one that trickles in, 8
    // bytes every tenth of a second, never silent long enough for a time limit.
    enum class Ppd { AsTheService, Endless, Trickling };
    void AnswerPpd(Ppd answer) { ppd_ = int(answer); }

private:
    void serve();

    QTemporaryDir dir_;
    QString target_;
    QString failure_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<int> delayMs_{0};
    std::atomic<int> withheld_{0};
    std::atomic<int> swallowed_{0};
    std::atomic<int> ppd_{0};
    std::thread thread_;
};
