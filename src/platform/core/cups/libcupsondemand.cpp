// The program reaches libcups through these definitions of the functions it calls, which
// load the library on the first of them: what asks nothing of the print service (a
// file, the help) never loads libcups, whose start alone, with GnuTLS's, Kerberos's and
// Avahi's, costs more than the rest of writing a PDF. The declarations are libcups's own
// headers': a definition that differs from its declaration is a function of its own, and
// the link then fails for want of libcups's.
#include "platform/core/errors.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <dlfcn.h>
#include <string>

// libcups marks its PPD interface deprecated without a replacement for its reads.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// The name with the ABI number, which is present where the library is installed just to run
// programs; a plain libcups.so usually comes with the development files.
constexpr char soname[] = "libcups.so.2";

// Either handle is set and failure is empty, or handle is null and failure holds the loader's
// reason.
struct Library {
    void* handle;
    std::string failure;
};

// Loaded once, even when several threads call first at the same time. A failure is kept as well,
// so the library is not tried again in this run. The handle is never closed, which keeps the
// function pointers held by real() valid.
const Library& library() {
    static const Library opened = [] {
        // RTLD_NOW makes a library with unresolved functions fail here, where the failure can be
        // reported, and not in the middle of a later call. RTLD_LOCAL keeps its names out of the
        // look-ups of other libraries.
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        // dlerror's text is copied at once, since later loader calls may overwrite it.
        return Library{handle, handle ? "" : dlerror()};
    }();
    return opened;
}

// Out of line, so that each function below costs a look-up's guard and a call.
[[gnu::noinline]] void* symbolNamed(const char* name) {
    if (!library().handle)
        throw Exception("The print service's library cannot be loaded: " + library().failure);
    // Looked up through the handle, so that libcups's function is found; a search of the whole
    // program could find the definition below, which would then call itself.
    void* symbol = dlsym(library().handle, name);
    // A library that lacks one function fails only the calls that need it.
    if (!symbol)
        throw Exception(std::string(soname) + " has no " + name);
    return symbol;
}

// libcups's own function of the one declared, looked up once.
template <auto declared> auto real(const char* name) {
    // The template takes the function itself and not just its type, so each has its own found. The
    // three pwgMediaFor look-ups share one type and would otherwise share the first one's pointer.
    // If symbolNamed throws, found stays unset and the next call tries the look-up again.
    static void* const found = symbolNamed(name);
    // POSIX lets the void* of dlsym be turned into a function pointer; declared supplies the exact
    // type, so the compiler checks the arguments of each call below.
    return reinterpret_cast<decltype(declared)>(found);
}

} // namespace

// The function of that name in libcups, of the type of its declaration.
#define LIBCUPS(name) real<&name>(#name)

// LIBCUPS(cupsAddOption) becomes real<&cupsAddOption>("cupsAddOption"), so type and looked-up name
// come from one word and cannot drift apart. The array may move as it grows: go on with the
// returned count and the updated pointer.
int cupsAddOption(const char* name, const char* value, int num_options, cups_option_t** options) {
    return LIBCUPS(cupsAddOption)(name, value, num_options, options);
}

http_t* cupsConnectDest(cups_dest_t* dest, unsigned flags, int msec, int* cancel, char* resource,
                        size_t resourcesize, cups_dest_cb_t cb, void* user_data) {
    return LIBCUPS(cupsConnectDest)(dest, flags, msec, cancel, resource, resourcesize, cb,
                                    user_data);
}

int cupsCopyDest(cups_dest_t* dest, int num_dests, cups_dest_t** dests) {
    return LIBCUPS(cupsCopyDest)(dest, num_dests, dests);
}

// The caller owns the result and gives it back through cupsFreeDestInfo.
cups_dinfo_t* cupsCopyDestInfo(http_t* http, cups_dest_t* dest) {
    return LIBCUPS(cupsCopyDestInfo)(http, dest);
}

// libcups frees the request whether or not it succeeds, so callers delete only the answer, which
// may be null.
ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    return LIBCUPS(cupsDoRequest)(http, request, resource);
}

void cupsEncodeOptions2(ipp_t* ipp, int num_options, cups_option_t* options, ipp_tag_t group_tag) {
    LIBCUPS(cupsEncodeOptions2)(ipp, num_options, options, group_tag);
}

http_encryption_t cupsEncryption(void) {
    return LIBCUPS(cupsEncryption)();
}

int cupsEnumDests(unsigned flags, int msec, int* cancel, cups_ptype_t type, cups_ptype_t mask,
                  cups_dest_cb_t cb, void* user_data) {
    return LIBCUPS(cupsEnumDests)(flags, msec, cancel, type, mask, cb, user_data);
}

ipp_attribute_t* cupsFindDestDefault(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo,
                                     const char* option) {
    return LIBCUPS(cupsFindDestDefault)(http, dest, dinfo, option);
}

ipp_attribute_t* cupsFindDestSupported(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo,
                                       const char* option) {
    return LIBCUPS(cupsFindDestSupported)(http, dest, dinfo, option);
}

ipp_status_t cupsFinishDocument(http_t* http, const char* name) {
    return LIBCUPS(cupsFinishDocument)(http, name);
}

void cupsFreeDestInfo(cups_dinfo_t* dinfo) {
    LIBCUPS(cupsFreeDestInfo)(dinfo);
}

void cupsFreeDests(int num_dests, cups_dest_t* dests) {
    LIBCUPS(cupsFreeDests)(num_dests, dests);
}

void cupsFreeOptions(int num_options, cups_option_t* options) {
    LIBCUPS(cupsFreeOptions)(num_options, options);
}

int cupsGetDestMediaByName(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* media,
                           unsigned flags, cups_size_t* size) {
    return LIBCUPS(cupsGetDestMediaByName)(http, dest, dinfo, media, flags, size);
}

cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
    return LIBCUPS(cupsGetNamedDest)(http, name, instance);
}

// The text belongs to the options array and ends with cupsFreeOptions.
const char* cupsGetOption(const char* name, int num_options, cups_option_t* options) {
    return LIBCUPS(cupsGetOption)(name, num_options, options);
}

http_status_t cupsGetPPD3(http_t* http, const char* name, time_t* modtime, char* buffer,
                          size_t bufsize) {
    return LIBCUPS(cupsGetPPD3)(http, name, modtime, buffer, bufsize);
}

// The text stays libcups's or the password callback's, so askPrinterPassword copies it at once;
// null means that none was given.
const char* cupsGetPassword2(const char* prompt, http_t* http, const char* method,
                             const char* resource) {
    return LIBCUPS(cupsGetPassword2)(prompt, http, method, resource);
}

ipp_t* cupsGetResponse(http_t* http, const char* resource) {
    return LIBCUPS(cupsGetResponse)(http, resource);
}

// Kept for each thread and replaced by the next request, so it must be read on the thread that
// asked, before anything else is sent.
ipp_status_t cupsLastError(void) {
    return LIBCUPS(cupsLastError)();
}

const char* cupsLastErrorString(void) {
    return LIBCUPS(cupsLastErrorString)();
}

int cupsMarkOptions(ppd_file_t* ppd, int num_options, cups_option_t* options) {
    return LIBCUPS(cupsMarkOptions)(ppd, num_options, options);
}

const char* cupsServer(void) {
    return LIBCUPS(cupsServer)();
}

void cupsSetEncryption(http_encryption_t e) {
    LIBCUPS(cupsSetEncryption)(e);
}

// Holds for the calling thread alone, so it must be called on the thread whose requests may need a
// password.
void cupsSetPasswordCB2(cups_password_cb2_t cb, void* user_data) {
    LIBCUPS(cupsSetPasswordCB2)(cb, user_data);
}

void cupsSetServer(const char* server) {
    LIBCUPS(cupsSetServer)(server);
}

// Also kept for each thread: requests made on another thread go on with that thread's name.
void cupsSetUser(const char* user) {
    LIBCUPS(cupsSetUser)(user);
}

// Begins sending one document; cupsWriteRequestData then carries its bytes and cupsFinishDocument
// ends it and gets the service's verdict, in that order on the same connection.
http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname,
                                const char* format, int last_document) {
    return LIBCUPS(cupsStartDocument)(http, name, job_id, docname, format, last_document);
}

// filename is filled in by the call. The caller gets an open descriptor and has both to close it
// and to remove the file.
int cupsTempFd(char* filename, int len) {
    return LIBCUPS(cupsTempFd)(filename, len);
}

const char* cupsUser(void) {
    return LIBCUPS(cupsUser)();
}

// HTTP_STATUS_CONTINUE means that more data may follow; another status ends the sending.
http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    return LIBCUPS(cupsWriteRequestData)(http, buffer, length);
}

void httpAddrFreeList(http_addrlist_t* addrlist) {
    LIBCUPS(httpAddrFreeList)(addrlist);
}

// The list is the caller's, to be freed with httpAddrFreeList.
http_addrlist_t* httpAddrGetList(const char* hostname, int family, const char* service) {
    return LIBCUPS(httpAddrGetList)(hostname, family, service);
}

int httpAddrLength(const http_addr_t* addr) {
    return LIBCUPS(httpAddrLength)(addr);
}

void httpClearFields(http_t* http) {
    LIBCUPS(httpClearFields)(http);
}

// Frees the connection as well, so http must not be used afterwards.
void httpClose(http_t* http) {
    LIBCUPS(httpClose)(http);
}

http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family,
                     http_encryption_t encryption, int blocking, int msec, int* cancel) {
    return LIBCUPS(httpConnect2)(host, port, addrlist, family, encryption, blocking, msec, cancel);
}

int httpError(http_t* http) {
    return LIBCUPS(httpError)(http);
}

void httpFlush(http_t* http) {
    LIBCUPS(httpFlush)(http);
}

int httpFlushWrite(http_t* http) {
    return LIBCUPS(httpFlushWrite)(http);
}

int httpGet(http_t* http, const char* uri) {
    return LIBCUPS(httpGet)(http, uri);
}

int httpGetFd(http_t* http) {
    return LIBCUPS(httpGetFd)(http);
}

// Zero at the end of the data and negative on an error, hence the signed result.
ssize_t httpRead2(http_t* http, char* buffer, size_t length) {
    return LIBCUPS(httpRead2)(http, buffer, length);
}

int httpReconnect2(http_t* http, int msec, int* cancel) {
    return LIBCUPS(httpReconnect2)(http, msec, cancel);
}

// The timeout is in seconds, unlike the milliseconds of httpConnect2 and httpReconnect2. When it
// passes, cb decides whether to wait on.
void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
    LIBCUPS(httpSetTimeout)(http, timeout, cb, user_data);
}

// Ends the traffic but keeps the object, which still needs httpClose.
void httpShutdown(http_t* http) {
    LIBCUPS(httpShutdown)(http);
}

http_status_t httpUpdate(http_t* http) {
    return LIBCUPS(httpUpdate)(http);
}

// value is a char because the header says so; with bool this would be an overload of its own and
// libcups's function would stay undefined.
ipp_attribute_t* ippAddBoolean(ipp_t* ipp, ipp_tag_t group, const char* name, char value) {
    return LIBCUPS(ippAddBoolean)(ipp, group, name, value);
}

ipp_attribute_t* ippAddInteger(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int value) {
    return LIBCUPS(ippAddInteger)(ipp, group, value_tag, name, value);
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                              const char* language, const char* value) {
    return LIBCUPS(ippAddString)(ipp, group, value_tag, name, language, value);
}

// The texts are copied into the message, so the caller's array, such as the one authenticate
// builds, need only last for the call.
ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                               int num_values, const char* language, const char* const* values) {
    return LIBCUPS(ippAddStrings)(ipp, group, value_tag, name, num_values, language, values);
}

// Null is allowed, which IppAnswer relies on where no answer came.
void ippDelete(ipp_t* ipp) {
    LIBCUPS(ippDelete)(ipp);
}

const char* ippErrorString(ipp_status_t error) {
    return LIBCUPS(ippErrorString)(error);
}

// IPP_TAG_ZERO matches a value of any type. The search moves the message's own position, so it
// must not be mixed into a walk with ippNextAttribute.
ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
    return LIBCUPS(ippFindAttribute)(ipp, name, value_tag);
}

ipp_attribute_t* ippFirstAttribute(ipp_t* ipp) {
    return LIBCUPS(ippFirstAttribute)(ipp);
}

// The collection remains part of its attribute and must not be deleted by itself.
ipp_t* ippGetCollection(ipp_attribute_t* attr, int element) {
    return LIBCUPS(ippGetCollection)(attr, element);
}

int ippGetCount(ipp_attribute_t* attr) {
    return LIBCUPS(ippGetCount)(attr);
}

ipp_tag_t ippGetGroupTag(ipp_attribute_t* attr) {
    return LIBCUPS(ippGetGroupTag)(attr);
}

int ippGetInteger(ipp_attribute_t* attr, int element) {
    return LIBCUPS(ippGetInteger)(attr, element);
}

// Null for the separator between two groups, by which MyHeldJobs tells one job from the next.
const char* ippGetName(ipp_attribute_t* attr) {
    return LIBCUPS(ippGetName)(attr);
}

// The horizontal resolution is returned, the vertical one and the unit come through the pointers.
int ippGetResolution(ipp_attribute_t* attr, int element, int* yres, ipp_res_t* units) {
    return LIBCUPS(ippGetResolution)(attr, element, yres, units);
}

ipp_status_t ippGetStatusCode(ipp_t* ipp) {
    return LIBCUPS(ippGetStatusCode)(ipp);
}

// The text lives in the message and ends with ippDelete, so what outlasts the answer must be
// copied. Null where the attribute is missing.
const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
    return LIBCUPS(ippGetString)(attr, element, language);
}

ipp_tag_t ippGetValueTag(ipp_attribute_t* attr) {
    return LIBCUPS(ippGetValueTag)(attr);
}

ipp_t* ippNewRequest(ipp_op_t op) {
    return LIBCUPS(ippNewRequest)(op);
}

// The position is kept in the message, so one message carries one walk at a time, begun by
// ippFirstAttribute.
ipp_attribute_t* ippNextAttribute(ipp_t* ipp) {
    return LIBCUPS(ippNextAttribute)(ipp);
}

int ippPort(void) {
    return LIBCUPS(ippPort)();
}

void ippSetPort(int p) {
    LIBCUPS(ippSetPort)(p);
}

// Ends the attributes, choices and sizes that the other ppd functions returned for this file, as
// they point into it.
void ppdClose(ppd_file_t* ppd) {
    LIBCUPS(ppdClose)(ppd);
}

ppd_attr_t* ppdFindAttr(ppd_file_t* ppd, const char* name, const char* specifier) {
    return LIBCUPS(ppdFindAttr)(ppd, name, specifier);
}

ppd_choice_t* ppdFindMarkedChoice(ppd_file_t* ppd, const char* keyword) {
    return LIBCUPS(ppdFindMarkedChoice)(ppd, keyword);
}

// Clears earlier marks, so it comes before cupsMarkOptions; the other way round the user's choices
// would be lost.
void ppdMarkDefaults(ppd_file_t* ppd) {
    LIBCUPS(ppdMarkDefaults)(ppd);
}

ppd_file_t* ppdOpenFd(int fd) {
    return LIBCUPS(ppdOpenFd)(fd);
}

ppd_size_t* ppdPageSize(ppd_file_t* ppd, const char* name) {
    return LIBCUPS(ppdPageSize)(ppd, name);
}

pwg_media_t* pwgMediaForLegacy(const char* legacy) {
    return LIBCUPS(pwgMediaForLegacy)(legacy);
}

pwg_media_t* pwgMediaForPPD(const char* ppd) {
    return LIBCUPS(pwgMediaForPPD)(ppd);
}

// As with the two look-ups above, the result belongs to libcups and is not freed; null means an
// unknown size.
pwg_media_t* pwgMediaForPWG(const char* pwg) {
    return LIBCUPS(pwgMediaForPWG)(pwg);
}

// The status must be checked before uri is used: a result longer than urilen is reported there.
http_uri_status_t httpAssembleURI(http_uri_coding_t encoding, char* uri, int urilen,
                                  const char* scheme, const char* username, const char* host,
                                  int port, const char* resource) {
    return LIBCUPS(httpAssembleURI)(encoding, uri, urilen, scheme, username, host, port, resource);
}
