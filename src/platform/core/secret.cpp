#include "secret.h"

#include <cstring>
#include <malloc.h>
#include <sys/prctl.h>

void Secret::Assign(std::string_view text) {
    Wipe();
    text_.assign(text);
}

void Secret::Wipe() {
    // Also what lies past the end: a shorter text assigned earlier leaves a longer one's tail.
    text_.resize(text_.capacity());
    explicit_bzero(text_.data(), text_.size());
    text_.clear();
}

Undumpable::Undumpable() : before_(prctl(PR_GET_DUMPABLE)) {
    prctl(PR_SET_DUMPABLE, 0);
}

Undumpable::~Undumpable() {
    if (before_ > 0)
        prctl(PR_SET_DUMPABLE, before_);
}

void WipeFreedMemory() {
    constexpr int wipedByte = 0x5a; // not 0: glibc takes 0 for "off"
    mallopt(M_PERTURB, wipedByte);
}
