#pragma once

#include "printbackend.h"

#include <QPrinter>
#include <QTemporaryFile>
#include <memory>

// One document for a CUPS queue: Qt draws the page into a PDF in the printer's
// own dots, and Finish submits that PDF through libcups with the chosen paper and
// copies, reporting the scheduler's answer.
class CupsDocument : public PrintDocument {
public:
    static std::unique_ptr<CupsDocument> Open(const DeviceContext& dc, const std::string& title);

    QPaintDevice& Page() override { return printer_; }
    QTransform DotToDevice() const override;
    void Finish(const std::function<bool()>& keepGoing) override;
    void Abandon() override {}

private:
    CupsDocument(const DeviceContext& dc, const std::string& title);

    DeviceContext dc_;
    std::string title_;
    QTemporaryFile pdf_;
    QPrinter printer_{QPrinter::HighResolution};
};
