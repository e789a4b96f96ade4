#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/cupshandover.h"
#include "platform/core/errors.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

// The hand-over's questions for a password: the service's, asked in the window's dialog
// or by libcups on the terminal, and a printer's for a job it holds.

namespace {

PasswordPrompt& passwordPrompt() {
    static PasswordPrompt prompt;
    return prompt;
}

// Where libcups asks for a password when nobody else does.
bool hasTerminal() {
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return false;
    close(tty);
    return true;
}

} // namespace

void SetPasswordPrompt(PasswordPrompt prompt) {
    passwordPrompt() = std::move(prompt);
}

void CupsHandOver::askForPasswordsHere() {
    if (passwordPrompt())
        cupsSetPasswordCB2(onPassword, this);
}

// libcups asks on the hand-over's thread; the user is asked on this one.
const char* CupsHandOver::onPassword(const char* prompt, http_t*, const char*, const char*,
                                     void* self) {
    auto& handOver = *static_cast<CupsHandOver*>(self);
    std::string user = cupsUser();
    if (!handOver.askUser(prompt, user))
        return nullptr;
    // libcups sends the user name it holds once the password is given.
    cupsSetUser(user.c_str());
    return handOver.question_.password.c_str();
}

// Waits on the hand-over's thread for the calling thread's answer; the password stays in
// question_. False when declined or aborted.
bool CupsHandOver::askUser(const std::string& prompt, std::string& user) {
    Question& question = question_;
    std::unique_lock<std::mutex> lock(questionLock_);
    question.asked = true;
    question.prompt = prompt;
    question.user = user;
    questionChanged_.wait(lock, [&] { return !question.asked || aborted_; });
    if (question.asked || question.declined)
        return false;
    user = question.user;
    return true;
}

// A printer's password for a job it holds: asked as the service's is, in the window's
// dialog, or by libcups on the terminal.
bool CupsHandOver::askPrinterPassword(const std::string& prompt, std::string& user,
                                      Secret& password) {
    if (passwordPrompt()) {
        if (!askUser(prompt, user))
            return false;
        password.Assign(question_.password.View());
        question_.password.Wipe();
        return true;
    }
    if (!hasTerminal())
        throw EPrinter("The printer " + order_.queue +
                       " asks for a password, and there is no terminal to ask for it on; the "
                       "job was cancelled.");
    const char* typed = cupsGetPassword2(prompt.c_str(), CupsConnection::Current(), "POST", "/");
    if (!typed)
        return false;
    password.Assign(typed);
    return true;
}

void CupsHandOver::answerQuestion() {
    std::string prompt, user;
    {
        std::lock_guard<std::mutex> lock(questionLock_);
        if (!question_.asked)
            return;
        prompt = question_.prompt;
        user = question_.user;
    }
    Secret password;
    const bool given = passwordPrompt()(prompt, user, password);
    std::lock_guard<std::mutex> lock(questionLock_);
    question_.asked = false;
    question_.declined = !given;
    question_.user = user;
    question_.password.Assign(password.View());
    questionChanged_.notify_all();
}

void CupsHandOver::throwIfNoPassword() {
    const ipp_status_t status = cupsLastError();
    if (status != IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED &&
        status != IPP_STATUS_ERROR_NOT_AUTHENTICATED && status != IPP_STATUS_ERROR_NOT_AUTHORIZED)
        return;
    if (question_.declined)
        throw EPrinter("Printing cancelled: the print service asks for a password.");
    if (!passwordPrompt() && !hasTerminal())
        throw EPrinter("The print service asks for a password, and there is no terminal to "
                       "ask for it on.");
}
