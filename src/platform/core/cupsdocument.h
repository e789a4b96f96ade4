#pragma once

#include "printbackend.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <functional>
#include <memory>

// One document for a CUPS queue: Qt draws the page as a PDF in memory on the
// printer's own metrics, and Finish submits that PDF through libcups with the
// chosen paper and copies, reporting the scheduler's answer.
class CupsDocument : public PrintDocument {
public:
    static std::unique_ptr<CupsDocument> Open(const DeviceContext& dc, const std::string& title);

    QPaintDevice& Page() override { return writer_; }
    QTransform DotToDevice() const override;
    void Finish(const std::function<bool()>& keepGoing) override;
    void Abandon() override {}

    // The steps of a hand-over, for tests that make the service fail at one of them.
    enum class Step { JobCreated, DocumentStarted, DataSent };
    static void SetStepHook(std::function<void(Step)> hook);

private:
    CupsDocument(const DeviceContext& dc, const std::string& title);

    DeviceContext dc_;
    std::string title_;
    QByteArray pdf_;
    QBuffer buffer_{&pdf_};
    QPdfWriter writer_{&buffer_};
};
