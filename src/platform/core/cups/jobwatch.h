#pragma once

#include "platform/core/secret.h"

#include <atomic>
#include <cups/cups.h>
#include <functional>
#include <string>

// Asks for the printer's password where a job waits for one: prompt names the account
// and the printer; user comes filled with the account and may be changed. False when
// nobody can be asked or the user declines.
using JobPasswordAsk =
    std::function<bool(const std::string& prompt, std::string& user, Secret& password)>;

// How long a released job is followed: while it waits its turn or prints, for
// printerSeconds; once a password was given, until the printer takes or refuses it, for
// passwordSeconds (a printer may take many seconds to refuse a wrong one).
struct FollowLimits {
    int printerSeconds;
    int passwordSeconds;
};

// A job just released to a printer that is reached over the network, which may still
// refuse it or hold it for a password once the scheduler's backend reaches it. Followed
// on http until it is done, or for as long as limits says: the page is then the
// printer's. A job held for a password gets the user's, given to that job alone
// (CUPS-Authenticate-Job), as the desktop's print dialogs give it.
// Throws EPrinter when the job will not print: cancelled, aborted, a password declined,
// refused or unaskable (the job is then cancelled), or `aborted` set while it waits for one.
void FollowReleasedJob(http_t* http, const std::string& queue, int job, FollowLimits limits,
                       const JobPasswordAsk& ask, const std::atomic<bool>& aborted);
