#pragma once

#include <cups/cups.h>
#include <string>
#include <sys/types.h>

class CupsConnection;

// A job that the program made: its queue, its number there, and the identity that the
// service gave it, which no other job shares (a restarted service may give the number
// to another client's job).
struct JobRef {
    std::string queue;
    int id = 0;
    std::string uuid;
};

// Whether the job under that number is still ours, as the service answers; a job whose
// identity was never learnt is taken for ours, as the number says.
enum class Ownership { Ours, NotOurs, NoAnswer };
Ownership OwnerOf(http_t* http, const JobRef& job);

// The connection's socket, as the kernel knows it: libcups makes a broken connection anew
// on its own, and a new socket (even one under the same descriptor) is another inode.
ino_t SocketOf(http_t* http);

// Cancels job if it is still ours; true once the service has answered, whatever it
// answered: a job it no longer has, or has given to another, needs nothing more.
bool CancelIfOurs(http_t* http, const JobRef& job);

// Keeps a job left behind while the service did not answer, for CancelAbandoned.
void Abandon(const JobRef& job);
// Cancels the jobs left behind, on a connection to a service that answers again.
void CancelAbandoned(CupsConnection& connection);

// A job's identity, asked of the service on its own; empty where it says none.
std::string UuidOf(const std::string& queue, int job);
