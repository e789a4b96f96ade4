#pragma once

#include "platform/core/cups/ppdfile.h"
#include "platform/core/paper.h"
#include "platform/core/printbackend.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct cups_dest_s;

// What the CUPS scheduler says about one of its queues.
namespace cups_info {

// The queue of a list entry "queue" or "queue/instance".
std::string QueueName(const std::string& printer);
std::string PrinterUri(const std::string& queue);
// Whether the service has the queue, asked on the operation's connection.
bool QueueListed(const std::string& queue);

// A queue's entry as the service has just given it (the default printer's, say): a read
// of the same queue right after takes its attributes from it instead of asking again,
// and need not ask whether the service has it.
class QueueEntry {
public:
    explicit QueueEntry(cups_dest_s* dest); // takes it over
    ~QueueEntry();
    QueueEntry(const QueueEntry&) = delete;
    QueueEntry& operator=(const QueueEntry&) = delete;

    // "queue" or "queue/instance", as the printer list names it.
    const std::string& Name() const { return name_; }
    cups_dest_s* Dest() const { return dest_; }

private:
    cups_dest_s* dest_;
    std::string name_;
};

// The list's name of a queue's entry.
std::string EntryName(const cups_dest_s& dest);

// The queue's resolution and imageable area for the chosen paper and orientation;
// null when the queue is gone or does not know the paper. The queue's entry is taken
// from named and its PPD from kept where those are the same queue's.
std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings,
                                           const QueueEntry* named = nullptr,
                                           const PpdDownload* kept = nullptr);

// The names of the queue's papers, its PPD's page sizes or its IPP media names, and the
// range of its custom sizes. When keep is given, the PPD downloaded for them is left in
// it (null for a queue without).
PaperChoices Papers(const std::string& printer, std::unique_ptr<PpdDownload>* keep = nullptr);

// "300dpi", "600x300dpi" -> across and down; {0, 0} when it is neither.
std::pair<int, int> ParseResolution(const std::string& text);

} // namespace cups_info
