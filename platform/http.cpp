/*
 * Runs HTTP requests in the background, each on its own detached thread with libcurl, behind small
 * integer handles. A caller opens a handle, sets headers, body or download path, starts it and
 * then polls http_status, which moves the finished result from the worker's side into the slot.
 * Until that poll has seen the end, the body and status code stay empty. Worker and slot share an
 * HttpWork, and its done flag decides who may touch it. Closing a running request only asks it to
 * stop; a later http_open frees what is left.
 */
#include "platform/http.h"

#include "runtime/devswitch.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Handles are the slot index plus one, so they run from 1 to 8 and 0 can mean that no request was
// made.
const int http_slot_count = 8;
const size_t http_block = 65536;

// Filled in before the start and read by the worker afterwards without a lock, which is why the
// setters refuse a request that has started.
struct HttpRequest {
    std::string method;
    std::string url;
    std::string headers;  // "Name: value\r\n" lines
    std::string body;
};

// The worker's side of a slot. The worker owns it from the start until it raises done; the
// slot owns it before and after, and is the only one that frees it.
struct HttpWork {
    // Stored with release and read with acquire, so that whoever sees 1 also sees the plain fields
    // the worker wrote before it.
    std::atomic<int32_t> done{0};
    int32_t status = 0;
    std::string body;
    bool has_body = false;
    int64_t body_length = 0;
    std::atomic<int64_t> bytes_received{0};
    // -1 while the length is unknown; read by the caller during a download, hence atomic.
    std::atomic<int64_t> content_length{-1};
    std::atomic<int32_t> cancel{0};
    std::string download_path;
    std::string part_path;  // the download is written here and renamed over download_path when complete
    HttpRequest request;
    // The final response's header lines, for lookups after the end.
    std::string response_headers;
    bool headers_final = false;
    bool stopped = false;  // a download that did not reach its normal end
    bool overflow = false;
    bool connected = false;
    int64_t moved = 0;
    std::chrono::steady_clock::time_point last_activity;
    int fd = -1;
    long connect_seconds = 60, receive_seconds = 30;
    int64_t body_cap = 0;
    std::string ca_file;  // empty: the system's trusted authorities
};

// The caller's side of a request. State 2 marks a slot that was closed while its worker still ran:
// its handle is no longer valid, but the slot cannot be used again yet.
struct HttpSlot {
    int state;  // 0 free, 1 open, 2 closing
    int kind;   // 1 request, 0 response made from bytes
    int started;
    // Set once the worker's result has been moved here; from then on the readers answer from the
    // slot.
    int collected;
    int status;
    std::string body;
    bool has_body;
    int64_t body_length;
    int download;
    std::string header_text;
    std::string last_header;
    HttpWork* work;
};

// The table has no lock, so the public functions must not run on two threads at once. The workers
// touch only their own HttpWork.
HttpSlot* http_slots = nullptr;
long http_connect_seconds = 60;
long http_receive_seconds = 30;
int64_t http_body_cap = 64ll << 20;
std::string http_ca_file;

HttpSlot* http_slot(int handle) {
    http_init();
    if (handle < 1 || handle > http_slot_count) return nullptr;
    HttpSlot* s = &http_slots[handle - 1];
    // A closed handle gives null, but its number is handed out again later, so callers must forget
    // a handle once they close it.
    return s->state == 1 ? s : nullptr;
}

void http_slot_clear(HttpSlot& s) {
    s.state = 0;
    s.kind = 0;
    s.started = 0;
    s.collected = 0;
    s.status = 0;
    // Swapping with an empty string gives the memory back, which clear() need not do; a body can
    // be many megabytes. The work pointer is left as it is, for the caller to deal with.
    std::string().swap(s.body);
    s.has_body = false;
    s.body_length = 0;
    s.download = 0;
    std::string().swap(s.header_text);
    std::string().swap(s.last_header);
}

void http_slot_release(HttpSlot& s) {
    // Allowed only when the worker was never started or has raised done, since it writes into this
    // object until then.
    delete s.work;
    s.work = nullptr;
    http_slot_clear(s);
}

int http_slot_take() {
    for (int i = 0; i < http_slot_count; i++) {
        if (http_slots[i].state == 0) {
            http_slot_clear(http_slots[i]);
            http_slots[i].state = 1;
            return i;
        }
    }
    return -1;
}

char http_lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool http_starts_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (http_lower(text[i]) != http_lower(prefix[i])) return false;
    return true;
}

// The value of the first line "name: value" of a header block, the name in any case.
bool http_header_find(std::string_view block, std::string_view name, std::string* value) {
    if (name.empty()) return false;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(start, end - start);
        // The colon must follow the name directly, so a search for "content" does not find
        // "Content-Length: 42", while "content-length" gives "42".
        if (line.size() > name.size() && line[name.size()] == ':' && http_starts_nocase(line, name)) {
            size_t v = name.size() + 1;
            while (v < line.size() && line[v] == ' ') v++;
            value->assign(line.substr(v));
            return true;
        }
        // The empty piece between \r and \n is looked at as a line of its own and can never match,
        // so both kinds of line end work.
        start = end + 1;
    }
    return false;
}

bool http_redirect_code(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

struct HttpCall {
    HttpWork* w;
    CURL* e;
};

// Called by the worker at the blank line that ends a header block.
void http_on_headers_end(HttpWork* w, CURL* e) {
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    std::string loc;
    // An interim answer such as 100 is followed by the real one, so these headers are not the
    // final ones.
    if (code >= 100 && code < 200) return;
    // libcurl follows this redirect, and the next response brings its own headers. A redirect code
    // without a Location is treated as the final answer.
    if (http_redirect_code(code) && http_header_find(w->response_headers, "location", &loc)) return;
    w->headers_final = true;
    std::string len;
    if (w->fd >= 0 && http_header_find(w->response_headers, "content-length", &len)) {
        int64_t v = 0;
        size_t i = 0;
        // At most 18 digits are taken, which always fit in 64 bits. A longer number, or one
        // followed by anything but blanks, leaves the length at -1: "1234 " gives 1234, "12a"
        // nothing.
        for (; i < len.size() && i < 18 && len[i] >= '0' && len[i] <= '9'; i++) v = v * 10 + (len[i] - '0');
        size_t digits = i;
        while (i < len.size() && (len[i] == ' ' || len[i] == '\t')) i++;
        if (digits > 0 && i == len.size()) w->content_length.store(v);
    }
}

// Keeps the header lines of the last response; a new status line starts the block afresh.
size_t http_on_header(char* data, size_t size, size_t count, void* user) {
    HttpCall* c = (HttpCall*)user;
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        c->w->response_headers.clear();
        c->w->headers_final = false;
    } else if (line == "\r\n" || line == "\n") {
        http_on_headers_end(c->w, c->e);
    } else {
        c->w->response_headers.append(line);
    }
    // libcurl ends the transfer when a callback returns another number than it was given, so each
    // header line must be reported as taken.
    return n;
}

size_t http_on_body_memory(char* data, size_t size, size_t count, void* user) {
    HttpWork* w = (HttpWork*)user;
    size_t n = size * count;
    // A body of exactly the cap still fits. One byte more ends the transfer, and the overflow flag
    // makes the worker throw away what it had.
    if ((int64_t)(w->body.size() + n) > w->body_cap) {
        w->overflow = true;
        return 0;
    }
    // Room for twice the needed size is reserved, so a body that comes in many small pieces is not
    // copied again for each of them.
    if (w->body.size() + n > w->body.capacity()) w->body.reserve(2 * (w->body.size() + n));
    w->body.append(data, n);
    return n;
}

size_t http_on_body_file(char* data, size_t size, size_t count, void* user) {
    HttpWork* w = (HttpWork*)user;
    size_t n = size * count, off = 0;
    if (w->cancel.load()) {
        w->stopped = true;
        return 0;
    }
    while (off < n) {
        // write may take only part of the block, so the loop goes on from where it stopped; a
        // signal just repeats the call.
        ssize_t k = write(w->fd, data + off, n - off);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            w->stopped = true;
            return 0;
        }
        off += (size_t)k;
    }
    // Counted only after the whole block is written, so the progress shown never runs ahead of the
    // file.
    w->bytes_received.fetch_add((int64_t)n);
    if (w->cancel.load()) {
        w->stopped = true;
        return 0;
    }
    return n;
}

// Stops a cancelled download even while no data flows, and any request whose connection has
// carried nothing for the receive time.
int http_on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    HttpCall* c = (HttpCall*)user;
    HttpWork* w = c->w;
    // A return value other than 0 makes libcurl end the transfer.
    if (w->cancel.load()) {
        if (w->fd >= 0) w->stopped = true;
        return 1;
    }
    auto now = std::chrono::steady_clock::now();
    int64_t moved = (int64_t)dlnow + (int64_t)ulnow;
    // The idle time begins with the connection; before that the separate connect limit applies. A
    // connect time of 0 with nothing moved means that it is not there yet.
    if (!w->connected) {
        curl_off_t t = 0;
        if (curl_easy_getinfo(c->e, CURLINFO_CONNECT_TIME_T, &t) != CURLE_OK || (t <= 0 && moved == 0)) return 0;
        w->connected = true;
        w->moved = moved;
        w->last_activity = now;
    }
    // Any change in the bytes sent or received starts the idle time again. With 30 seconds a slow
    // download may run for hours, but one that stands still for 30 seconds is ended.
    if (moved != w->moved) {
        w->moved = moved;
        w->last_activity = now;
    } else if (now - w->last_activity >= std::chrono::seconds(w->receive_seconds)) {
        return 1;
    }
    return 0;
}

void http_thread_main(HttpWork* w) {
    HttpRequest& r = w->request;
    bool download = !w->download_path.empty();
    // Declared up here because C++ forbids a goto that jumps over an initialisation. The cleanup
    // at finish looks at these values to see how far the work got.
    CURL* e = nullptr;
    curl_slist* headers = nullptr;
    CURLcode rc = CURLE_FAILED_INIT;
    long code = 0;
    HttpCall call{w, nullptr};

    if (download) {
        // The target is replaced only by a complete 2xx answer; until then it stays as it was.
        static std::atomic<uint32_t> part_serial{0};
        // The part file lies beside its target, so the rename stays within one file system.
        // Process id and serial keep two downloads of the same path apart, as in
        // "map.bin.part-4711-0" and "map.bin.part-4711-1".
        w->part_path = w->download_path + ".part-" + std::to_string((long)getpid()) + "-" +
                       std::to_string(part_serial.fetch_add(1));
        w->fd = open(w->part_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (w->fd < 0) goto finish;
        // The request may have been closed before this thread came to run; then no connection is
        // made.
        if (w->cancel.load()) {
            w->stopped = true;
            goto finish;
        }
    }
    e = curl_easy_init();
    if (!e) goto finish;
    call.e = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Kavel");
    // Keeps libcurl from using signals for its timeouts, which would not work with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never from https down to plain http, nor to other schemes.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     http_starts_nocase(r.url, "https:") ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, w->connect_seconds);
    if (!w->ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, w->ca_file.c_str());
    // Without this libcurl never calls the progress function, and neither cancelling nor the idle
    // limit would work while no data flows.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, http_on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &call);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, http_on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &call);
    if (download) {
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, (long)http_block);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, http_on_body_file);
    } else {
        w->body.reserve(4096);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, http_on_body_memory);
    }
    curl_easy_setopt(e, CURLOPT_WRITEDATA, w);

    if (!r.body.empty() || r.method == "POST") {
        // libcurl does not copy these bytes; they live in the request, which outlasts the
        // transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)r.body.size());
        // POSTFIELDS turns the request into a POST, so another method with a body, such as PUT,
        // has to put its name back.
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        // A HEAD answer may state a length but has no body; this tells libcurl not to wait for
        // one.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    {
        size_t start = 0;
        while (start < r.headers.size()) {
            size_t end = r.headers.find("\r\n", start);
            if (end == std::string::npos) end = r.headers.size();
            // The list keeps its own copy of the line, so the temporary string may go. Empty lines
            // are skipped.
            if (end > start) headers = curl_slist_append(headers, r.headers.substr(start, end - start).c_str());
            start = end + 2;
        }
        // A name without a value removes the header libcurl would add itself. Otherwise a larger
        // body could be held back while waiting for a 100 answer.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    }

    rc = curl_easy_perform(e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    w->status = (int32_t)code;
    if (download) {
        // A broken or cancelled download reports 0 even if the server had said 200. A complete 404
        // keeps its status, but its file is thrown away below.
        if (rc != CURLE_OK || w->stopped) w->status = 0;
        w->body_length = w->bytes_received.load();
    } else if (w->overflow || (rc != CURLE_OK && !w->headers_final)) {
        // No usable response: too large to keep, or it failed before the response came.
        w->status = 0;
        std::string().swap(w->body);
    } else {
        // A body cut short midway stays, with its status.
        w->has_body = true;
        w->body_length = (int64_t)w->body.size();
    }

finish:
    if (headers) curl_slist_free_all(headers);
    if (e) curl_easy_cleanup(e);
    if (w->fd >= 0) {
        // Only a transfer that ran to its end with a 2xx status may replace the target.
        bool complete = rc == CURLE_OK && !w->stopped && code >= 200 && code <= 299;
        if (close(w->fd) != 0) complete = false;
        // The rename swaps the whole file in at once, so a reader of the target sees either the
        // old content or the new. If it fails, the status becomes 0 and the part file is removed.
        if (complete && rename(w->part_path.c_str(), w->download_path.c_str()) != 0) {
            complete = false;
            w->status = 0;
        }
        if (!complete) unlink(w->part_path.c_str());
    }
    w->fd = -1;
    // After this store the caller may free the object at any moment, so nothing here may touch it
    // again.
    w->done.store(1, std::memory_order_release);  // the last write of the worker
}

void http_thread_start(HttpSlot& s) {
    HttpWork* w = s.work;
    w->done.store(0);
    w->status = 0;
    std::string().swap(w->body);
    w->has_body = false;
    w->body_length = 0;
    w->bytes_received.store(0);
    w->content_length.store(-1);
    w->cancel.store(0);
    w->response_headers.clear();
    w->headers_final = false;
    w->stopped = false;
    w->overflow = false;
    w->connected = false;
    w->moved = 0;
    w->fd = -1;
    // The limits are copied at the start: later changes apply to later requests, and the worker
    // never reads the shared settings.
    w->connect_seconds = http_connect_seconds;
    w->receive_seconds = http_receive_seconds;
    w->body_cap = http_body_cap;
    // Developer switch R3D_CA_FILE: the authorities of a test server's own certificate.
    w->ca_file = dev_switch_set("R3D_CA_FILE") ? std::string(dev_switch_value("R3D_CA_FILE")) : http_ca_file;
    s.started = 1;
    try {
        // No one waits for the thread; the done flag is the one sign that it has finished.
        std::thread(http_thread_main, w).detach();
    } catch (const std::system_error&) {
        // If no thread can be made, the request counts as finished with status 0, so a caller that
        // polls sees a failure instead of waiting forever.
        w->done.store(1, std::memory_order_release);
    }
}

bool http_worker_done(const HttpSlot& s) {
    return s.work && s.work->done.load(std::memory_order_acquire) == 1;
}

HttpSlot* http_request_unstarted(int handle) {
    HttpSlot* s = http_slot(handle);
    // The guard of the setters and of http_start: a response made from bytes, a started request or
    // a bad handle is quietly ignored.
    return s && s->kind == 1 && !s->started ? s : nullptr;
}

bool http_header_part_ok(const std::string& t) {
    // A zero byte is refused too, as the header is later passed on as a C string and would end
    // there.
    return t.find_first_of("\r\n") == std::string::npos && t.find('\0') == std::string::npos;
}

}  // namespace

void http_init() {
    if (http_slots) return;
    // Must run before any worker uses libcurl, which holds because every request is opened through
    // this function first.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Never freed: a worker may still run when the process ends.
    http_slots = new HttpSlot[http_slot_count];
    for (int i = 0; i < http_slot_count; i++) {
        // new leaves the plain numbers and the pointer unset, so each slot is put in order before
        // its state is looked at.
        http_slots[i].work = nullptr;
        http_slot_clear(http_slots[i]);
    }
}

void http_timeouts_set(int connect_seconds, int receive_seconds) {
    // Zero or less brings back the default of 60 seconds for connecting and, on the next line, 30
    // for receiving.
    http_connect_seconds = connect_seconds > 0 ? connect_seconds : 60;
    http_receive_seconds = receive_seconds > 0 ? receive_seconds : 30;
}

void http_ca_file_set(const std::string& path) { http_ca_file = path; }

void http_body_cap_set(int64_t bytes) { http_body_cap = bytes > 0 ? bytes : (64ll << 20); }

int http_open(const std::string& method, const std::string& url) {
    http_init();
    // Slots closed while running are given back here once their worker is done. This comes before
    // the search for a free slot, so they can be used right away.
    for (int i = 0; i < http_slot_count; i++)
        if (http_slots[i].state == 2 && http_worker_done(http_slots[i])) http_slot_release(http_slots[i]);
    if (url.empty()) return 0;
    int i = http_slot_take();
    // With eight requests open or still stopping, the answer is 0 and the caller has to try again
    // later.
    if (i < 0) return 0;
    HttpSlot& s = http_slots[i];
    s.kind = 1;
    s.work = new HttpWork();
    s.work->request.method = method;
    s.work->request.url = url;
    return i + 1;
}

void http_header_add(int handle, const std::string& name, const std::string& value) {
    HttpSlot* s = http_request_unstarted(handle);
    // A line break in either part would smuggle in another header.
    if (!s || name.empty() || name.find(':') != std::string::npos || !http_header_part_ok(name) ||
        !http_header_part_ok(value))
        return;
    std::string& h = s->work->request.headers;
    h += name;
    h += ": ";
    h += value;
    h += "\r\n";
}

void http_body_set(int handle, const void* bytes, int32_t length) {
    HttpSlot* s = http_request_unstarted(handle);
    if (!s) return;
    // The bytes are copied, so the caller's buffer may go after the call. Null or a length of 0 or
    // less removes a body set before.
    if (!bytes || length <= 0)
        s->work->request.body.clear();
    else
        s->work->request.body.assign((const char*)bytes, (size_t)length);
}

void http_body_text(int handle, const char* text) {
    http_body_set(handle, text, text ? (int32_t)strlen(text) : 0);
}

void http_download_path_set(int handle, const std::string& path) {
    HttpSlot* s = http_request_unstarted(handle);
    if (!s || path.empty()) return;
    // An empty path was turned away above, because the worker tells a download by its path not
    // being empty.
    s->work->download_path = path;
    s->download = 1;
}

void http_start(int handle) {
    HttpSlot* s = http_request_unstarted(handle);
    // Starting twice does nothing the second time, so one request never has two workers.
    if (!s) return;
    http_thread_start(*s);
}

int http_get(const std::string& url) { return http_request("GET", url, nullptr); }

int http_post(const std::string& url, const char* text) {
    int h = http_open("POST", url);
    if (!h) return 0;
    http_body_text(h, text);
    http_start(h);
    return h;
}

int http_request(const std::string& method, const std::string& url, const char* text) {
    int h = http_open(method, url);
    if (!h) return 0;
    // Without text no body is set; a POST then still goes out with length 0.
    if (text) http_body_text(h, text);
    http_start(h);
    return h;
}

int http_status(int handle) {
    HttpSlot* s = http_slot(handle);
    if (!s) return 0;
    if (s->kind == 0 || s->collected) return s->status;
    // -1 means not finished. A request that is never started also answers -1 for as long as it is
    // open, so polling alone does not end.
    if (!s->started || !http_worker_done(*s)) return -1;
    HttpWork* w = s->work;
    s->status = w->status;
    // Moved without a copy. The collected flag makes later calls return early, otherwise a second
    // swap would lose the body.
    s->body.swap(w->body);
    s->has_body = w->has_body;
    s->body_length = w->body_length;
    s->collected = 1;
    return s->status;
}

int http_status_code(int handle) {
    HttpSlot* s = http_slot(handle);
    // Does not fetch the result itself: it stays 0 until http_status has been called after the
    // end.
    return s ? s->status : 0;
}

int http_ok(int handle) {
    int st = http_status_code(handle);
    return st >= 200 && st <= 299 ? 1 : 0;
}

const char* http_body(int handle) {
    HttpSlot* s = http_slot(handle);
    // Null before the result is collected, for a failed request and for a download, whose data is
    // in the file.
    if (!s || !s->has_body) return nullptr;
    return s->body.c_str();
}

int64_t http_body_length(int handle) {
    HttpSlot* s = http_slot(handle);
    return s ? s->body_length : 0;
}

int64_t http_bytes_received(int handle) {
    HttpSlot* s = http_slot(handle);
    if (!s) return 0;
    // A response made from bytes has no worker object, so this case must come before the lines
    // that use it.
    if (s->kind == 0) return s->body_length;
    if (!s->started) return 0;
    // Read live from the worker, so progress can be shown during a download. Other requests give 0
    // until they are collected.
    if (s->download) return s->work->bytes_received.load();
    return s->collected ? s->body_length : 0;
}

int64_t http_content_length(int handle) {
    HttpSlot* s = http_slot(handle);
    if (!s) return -1;
    if (s->kind == 0) return s->body_length;
    if (!s->started) return -1;
    if (s->download) return s->work->content_length.load();
    // -1 while unknown; without a download the length is that of the body that was kept.
    return s->collected ? s->body_length : -1;
}

const char* http_response_header(int handle, const std::string& name) {
    HttpSlot* s = http_slot(handle);
    if (!s) return nullptr;
    std::string value;
    if (s->kind == 0) {
        if (!http_header_find(s->header_text, name, &value)) return nullptr;
    } else if (s->started && http_worker_done(*s)) {
        // The result is not checked here: a header that is absent, or a request still running,
        // gives an empty string, while a response made from bytes gives null for an absent header.
        http_header_find(s->work->response_headers, name, &value);
    }
    // The text is kept in the slot, so the returned pointer holds until the next header lookup on
    // this handle or its close.
    s->last_header.swap(value);
    return s->last_header.c_str();
}

void http_close(int handle) {
    HttpSlot* s = http_slot(handle);
    if (!s) return;
    if (s->kind == 1 && s->started && !s->collected && !http_worker_done(*s)) {
        // The worker still runs: it keeps its side until a later open finds it done.
        s->work->cancel.store(1);
        HttpWork* w = s->work;
        // The clear sets the state to free, so state 2 has to be set after it. The worker's object
        // must survive, as the thread is still writing to it.
        http_slot_clear(*s);
        s->work = w;
        s->state = 2;
        return;
    }
    // Not started, finished or made from bytes: no worker is using it and it can be freed at once.
    http_slot_release(*s);
}

int http_valid(int handle) { return http_slot(handle) ? 1 : 0; }

int http_response_from_bytes(const void* bytes, size_t length) {
    http_init();
    int i = http_slot_take();
    if (i < 0) return 0;
    HttpSlot& s = http_slots[i];
    s.kind = 0;
    std::string_view t(bytes ? (const char*)bytes : "", bytes ? length : 0);

    int status = 0;
    // The status is the number after the first space: "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" gives
    // status 200, the header text "A: b" and the body "hi". Without a space the status stays 0.
    size_t p = t.find(' ');
    if (p != std::string_view::npos) {
        while (p < t.size() && t[p] == ' ') p++;
        // Nine digits at most, so that no status line can overflow the number.
        for (int k = 0; k < 9 && p < t.size() && t[p] >= '0' && t[p] <= '9'; k++, p++)
            status = status * 10 + (t[p] - '0');
    }
    size_t line_end = t.find("\r\n");
    size_t head_end = t.find("\r\n\r\n");
    if (line_end != std::string_view::npos) {
        // Without the blank line everything after the first line counts as headers and the body
        // stays empty. If there are no headers, from lies behind to and nothing is taken.
        size_t from = line_end + 2, to = head_end == std::string_view::npos ? t.size() : head_end;
        if (from < to) s.header_text.assign(t.substr(from, to - from));
    }
    if (head_end != std::string_view::npos) s.body.assign(t.substr(head_end + 4));
    s.status = status;
    s.has_body = true;
    s.body_length = (int64_t)s.body.size();
    // There is no worker to wait for, so the result counts as collected from the start.
    s.collected = 1;
    return i + 1;
}
