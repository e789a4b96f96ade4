#pragma once

#include <cups/ipp.h>
#include <string>

// An IPP request about a queue, or one of its jobs, in the name of the user that libcups
// speaks for.
ipp_t* JobRequest(ipp_op_t operation, const std::string& queue);
ipp_t* JobRequest(ipp_op_t operation, const std::string& queue, int job);

// Whether libcups's last request on this thread was answered with success.
bool RequestSucceeded();

// An answer of the service, freed with it; ipp is nullptr where none came.
struct IppAnswer {
    ipp_t* ipp;
    ~IppAnswer() { ippDelete(ipp); }
    IppAnswer(const IppAnswer&) = delete;
    IppAnswer& operator=(const IppAnswer&) = delete;

    // Whether the attribute, of any tag, holds value among its values.
    bool Has(const char* name, const char* value) const;
    // Its first value as text; empty where it has none.
    std::string Text(const char* name) const;
};
