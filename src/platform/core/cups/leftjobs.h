#pragma once

#include <cups/http.h>
#include <string>

// Cancels the user's jobs on the queue that an earlier run of the program left held: it
// makes every job held until the document is whole, so a run killed while handing one
// over leaves a job that never prints and that nothing else ends. Such a job is named as
// the program names its documents, kind first (see TPrinter::BeginDoc), is held without
// end, and is older than any hand-over lasts. Anything else, a job held by hand or one of
// another user's or another program's, is left alone. Returns how many were cancelled.
int CancelLeftJobs(http_t* http, const std::string& queue, const std::string& kind,
                   int olderThanSeconds);
