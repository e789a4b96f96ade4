#pragma once

#include <ctime>
#include <cups/http.h>
#include <string>
#include <vector>

// One of the user's held jobs on a queue, as Get-Jobs lists it.
struct ActiveJob {
    int id = 0;
    std::string uuid;
    std::string handOver; // the mark of the hand-over that made it (HandOverMark)
    std::string name;
    std::time_t created = 0;
    bool heldWithoutEnd = false; // held until further notice, as a hand-over holds its job
};

// The job attribute by which a hand-over marks the job it makes, unique to the hand-over:
// a job whose Create-Job answer was lost (the program aborted while the service made it)
// is found by it, and cancelled.
inline constexpr char HandOverMark[] = "lanternfold-hand-over";
// A new hand-over's mark: 128 bits from the system's generator, in hex, which no other
// hand-over has.
std::string NewHandOverMark();

// The user's held jobs on the queue (IPP's pending-held: few, where a queue that does not
// print keeps every job pending); empty where the service does not say.
std::vector<ActiveJob> MyHeldJobs(http_t* http, const std::string& queue);

// Those of jobs that an earlier run of the program left held. The program makes every job
// held until its document is whole, so a run killed while handing one over leaves a job
// that never prints and that nothing else ends. Such a job is named as the program names
// its documents, kind first (see TPrinter::BeginDoc), is held without end, and is older
// than any hand-over lasts. A job held by hand, or another program's, is never one.
std::vector<int> LeftJobs(const std::vector<ActiveJob>& jobs, const std::string& kind,
                          int olderThanSeconds, std::time_t now);
