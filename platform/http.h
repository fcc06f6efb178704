// HTTP and HTTPS requests in 8 slots (handles 1..8, 0 is never valid), each run start to end on
// a worker thread of its own so that the frame never blocks. The main thread polls
// http_status once a frame: -1 while the worker runs, then the status (0 when the request
// failed). A worker writes only its own slot and raises the slot's done flag last; the main
// thread reads the results only after seeing that flag. Nothing here logs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

void http_init();

// A request slot with its method and absolute http/https URL; 0 without a URL or a free slot.
int http_open(const std::string& method, const std::string& url);
// These four only change a request that is open and not yet started.
void http_header_add(int handle, const std::string& name, const std::string& value);
void http_body_set(int handle, const void* bytes, int32_t length);
void http_body_text(int handle, const char* text);
// The response body goes to this file, in 64 KB blocks, in place of memory.
void http_download_path_set(int handle, const std::string& path);
void http_start(int handle);

int http_get(const std::string& url);
int http_post(const std::string& url, const char* text);
int http_request(const std::string& method, const std::string& url, const char* text);

int http_status(int handle);
int http_status_code(int handle);
int http_ok(int handle);
// The body text, or null (downloads and failed requests). It belongs to the slot.
const char* http_body(int handle);
int64_t http_body_length(int handle);
// Read live during a download.
int64_t http_bytes_received(int handle);
int64_t http_content_length(int handle);
// A response header's value, kept by the slot until the next lookup or the close. For a
// request: the empty text while it runs or when the header is absent. For a response made
// from bytes: null when absent.
const char* http_response_header(int handle, const std::string& name);
void http_close(int handle);
int http_valid(int handle);

// A complete response held in memory, parsed into a slot of its own; 0 when none is free.
int http_response_from_bytes(const void* bytes, size_t length);

// Limits copied into each request when it starts: seconds to connect, seconds of silence
// while receiving, and the largest body kept in memory.
void http_timeouts_set(int connect_seconds, int receive_seconds);
void http_body_cap_set(int64_t bytes);
// Certificate authorities for https requests started from now on, from a PEM file; the empty path
// goes back to the system's. Verification stays on either way.
void http_ca_file_set(const std::string& path);
