/*
 * Polls a released job until it ends, its time runs out or the user aborts, and supplies the
 * printer's credentials when the scheduler holds the job for them. Each round takes a fresh
 * snapshot through jobNow; a hold leads to authenticate, which learns from wantedInfo what to ask
 * for, calls the caller's function and sends what it gave. Where the credentials cannot be had,
 * the job is cancelled before EPrinter is thrown. The requests run one after another on the
 * caller's connection.
 */
#include "platform/core/cups/jobwatch.h"

#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/cups/jobrequest.h"
#include "platform/core/errors.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds pollInterval{200};
// As often as libcups asks again for a password the scheduler refuses.
constexpr int passwordTries = 3;

struct JobNow {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    bool wantsPassword = false;
    std::string message; // the scheduler's words of the printer's answer
};

// Throws where no answer came or it was an error, so a returned snapshot always rests on an answer
// from the service.
JobNow jobNow(http_t* http, const std::string& queue, int job) {
    static const char* const wanted[] = {"job-state", "job-state-reasons",
                                         "job-printer-state-message"};
    ipp_t* asked = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue, job);
    ippAddStrings(asked, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    const IppAnswer answer{cupsDoRequest(http, asked, "/")};
    JobNow now;
    if (!answer.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw EPrinter("The print service no longer answers for the job: " +
                       std::string(cupsLastErrorString()));
    ipp_attribute_t* state = ippFindAttribute(answer.ipp, "job-state", IPP_TAG_ENUM);
    // An answer without a state counts as pending, so the watch goes on rather than ending on a
    // guess.
    now.state = state ? ipp_jstate_t(ippGetInteger(state, 0)) : IPP_JSTATE_PENDING;
    // A job may be held for other reasons, such as a user's own hold; the state reason tells a
    // wait for credentials apart from those.
    now.wantsPassword = now.state == IPP_JSTATE_HELD &&
                        answer.Has("job-state-reasons", "cups-held-for-authentication");
    now.message = answer.Text("job-printer-state-message");
    return now;
}

// What the queue's printer wants to be told, in CUPS's words: "username", "password",
// "domain" or "negotiate", in the order the job is to give them.
std::vector<std::string> wantedInfo(http_t* http, const std::string& queue) {
    ipp_t* asked = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(asked, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 cups_info::PrinterUri(queue).c_str());
    ippAddString(asked, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "auth-info-required");
    const IppAnswer answer{cupsDoRequest(http, asked, "/")};
    std::vector<std::string> wanted;
    ipp_attribute_t* found = ippFindAttribute(answer.ipp, "auth-info-required", IPP_TAG_KEYWORD);
    for (int i = 0; found && i < ippGetCount(found); ++i)
        wanted.emplace_back(ippGetString(found, i, nullptr));
    // Without a usable list the usual pair is asked for: the job is already held for credentials,
    // so "none" cannot be the whole truth.
    if (wanted.empty() || wanted == std::vector<std::string>{"none"})
        wanted = {"username", "password"};
    return wanted;
}

// The outcome is ignored, since each caller throws its own reason right after. cupsDoRequest frees
// the request, which leaves only the answer to delete.
void cancel(http_t* http, const std::string& queue, int job) {
    ippDelete(cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, queue, job), "/jobs/"));
}

// Gives the job what its printer asks for; throws where the user cannot or will not.
void authenticate(http_t* http, const std::string& queue, int job, int tries,
                  const JobPasswordAsk& ask) {
    const std::vector<std::string> wanted = wantedInfo(http, queue);
    // Checked before the user is asked, so that nobody types a password for a printer that also
    // wants, say, "negotiate".
    for (const std::string& kind : wanted)
        if (kind != "username" && kind != "password" && kind != "domain") {
            cancel(http, queue, job);
            std::string why = "The printer " + queue;
            why += " asks for credentials of a kind (" + kind;
            why += ") that this program cannot give; the job was cancelled.";
            throw EPrinter(why);
        }
    // tries counts the earlier rounds: 0, 1 and 2 ask the user, and a fourth hold, with 3, cancels
    // the job.
    if (tries >= passwordTries) {
        cancel(http, queue, job);
        throw EPrinter("The printer " + queue +
                       " did not take the password; the job was "
                       "cancelled.");
    }
    // A copy, because ask may change it. The changed name goes into auth-info, while JobRequest
    // still takes requesting-user-name from cupsUser().
    std::string user = cupsUser();
    Secret password;
    bool given = false;
    try {
        given = ask("Password for " + user + " on the printer " + queue + "?", user, password);
    } catch (const EPrinter&) {
        // Nobody could be asked, so the job would stay held; it is cancelled and the asker's own
        // message passed on.
        cancel(http, queue, job);
        throw;
    }
    if (!given) {
        cancel(http, queue, job);
        throw EPrinter("The printer " + queue +
                       " asks for a password, which was not given; "
                       "the job was cancelled.");
    }
    ipp_t* credentials = JobRequest(IPP_OP_CUPS_AUTHENTICATE_JOB, queue, job);
    std::vector<const char*> values;
    values.reserve(wanted.size());
    // The values must follow the order of wanted: for "domain", "username", "password" the job
    // gets an empty text, the user and the password. The pointers lead into user and password,
    // which must stay unchanged until the values are added.
    for (const std::string& kind : wanted)
        values.push_back(kind == "username"   ? user.c_str()
                         : kind == "password" ? password.c_str()
                                              : "");
    ippAddStrings(credentials, IPP_TAG_OPERATION, IPP_TAG_TEXT, "auth-info", int(values.size()),
                  nullptr, values.data());
    const IppAnswer answer{cupsDoRequest(http, credentials, "/jobs/")};
    if (!answer.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // Copied before cancel, whose own request replaces libcups's last error.
        const std::string why = cupsLastErrorString();
        cancel(http, queue, job);
        throw EPrinter("The print service did not take the printer's password: " + why + ".");
    }
}

} // namespace

void FollowReleasedJob(http_t* http, const std::string& queue, int job, FollowLimits limits,
                       const JobPasswordAsk& ask, const std::atomic<bool>& aborted) {
    Clock::time_point until = Clock::now() + std::chrono::seconds(limits.printerSeconds);
    int tries = 0;
    // Running out of time is no error: the function returns as it does for a completed job.
    while (Clock::now() < until) {
        const JobNow now = jobNow(http, queue, job);
        if (now.state == IPP_JSTATE_COMPLETED)
            return;
        if (now.state == IPP_JSTATE_CANCELED || now.state == IPP_JSTATE_ABORTED)
            throw EPrinter("The printer " + queue + " did not print the page" +
                           (now.message.empty() ? "" : ": " + now.message) + ".");
        if (now.wantsPassword) {
            if (aborted) {
                cancel(http, queue, job);
                throw EPrinter("Printing aborted");
            }
            // tries grows with each hold that is answered, so a printer that refuses the password
            // brings the job back here with a higher count.
            authenticate(http, queue, job, tries++, ask);
            // Counted from now: typing took the user's time, not the printer's.
            until = Clock::now() + std::chrono::seconds(limits.passwordSeconds);
        } else if (aborted) {
            // The job waits for nothing from the user, so it is left to the printer and not
            // cancelled.
            return;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}
