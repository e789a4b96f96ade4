#pragma once

#include <string>
#include <string_view>

// A password while the program holds it: its bytes are wiped when it is replaced or let
// go, so that no copy of ours stays in memory (or in a core dump) after the job. Neither
// copied nor moved: a moved std::string leaves its short form's bytes behind.
class Secret {
public:
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { Wipe(); }

    void Assign(std::string_view text);
    void Wipe();
    const char* c_str() const { return text_.c_str(); }
    std::string_view View() const { return text_; }

private:
    std::string text_;
};

// While one lives, the process leaves no core dump and no other process of the user's
// may read its memory (PR_SET_DUMPABLE, as ssh-agent does): a password held then, and the
// copies of it that libraries make, stay in the process alone.
class Undumpable {
public:
    Undumpable();
    ~Undumpable();
    Undumpable(const Undumpable&) = delete;
    Undumpable& operator=(const Undumpable&) = delete;

private:
    int before_;
};

// Has the C library wipe every block of memory as it is freed, for the copies of a
// password that libcups and Qt make and free without wiping them (the connection's
// "user:password", the terminal prompt's buffer, the line edit's text). Called first
// thing in main, before any of them exists.
void WipeFreedMemory();
