#pragma once

#include <ctime>
#include <cups/http.h>
#include <string>
#include <vector>

// One of the user's held jobs on a queue, as Get-Jobs lists it.
struct ActiveJob {
    int id = 0;
    std::string uuid;
    std::string name;
    std::time_t created = 0;
    bool heldWithoutEnd = false; // held until further notice, as a hand-over holds its job
};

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
