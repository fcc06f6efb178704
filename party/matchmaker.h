// The matchmaker client: rooms with six-letter codes over HTTPS, stepped once a frame by the party
// pump. A host registers a room and polls it for guests to punch toward; a guest joins a room and
// dials the host, falling back to the relay when nothing comes back.
#pragma once
#include <string>
#include <vector>

struct Val;

// 0 off, 1 STUN then the first request, 2 host's room request, 3 host's room open, 4 guest's join
// request, 5 guest has dialled the host.
extern int mm_state;
extern int mm_role;  // 0 none, 1 host, 2 guest
extern float mm_timer;
extern std::string room_code;
extern int mm_request;
extern float mm_poll_timer;
extern std::vector<std::string> mm_guests_seen;
extern float dial_heard;
// The built-in matchmaker base address; empty in this build, which has no matchmaker service.
extern const char* matchmaker_base_builtin;

std::string matchmaker_base();
int matchmaker_configured();
int room_code_valid(const std::string& text);
int party_matchmaker_start(const std::string& code);
void matchmaker_update(float dt);
std::string matchmaker_body(const char* name);
std::string json_get_text(const Val& object, const char* key);
// The answer of a finished request: a JSON object when the status was 2xx and the body one.
int matchmaker_answer(int status, const char* body, Val* out);
void matchmaker_fail(const std::string& text);
void matchmaker_dial_host(const std::string& pub, const std::string& local);
void matchmaker_punch_guests(const std::string& pub, const std::string& local);
void matchmaker_read_relay(const Val& answer);
void matchmaker_close();
