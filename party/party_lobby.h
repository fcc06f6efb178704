// The host and join screens: two-step panels that gather the party's size, port and door, or the host
// to join, and call the party layer; the router's actions on their results.
#pragma once
#include <string>

// Step shown on both screens: 0 "Your hiker", 1 "The party"; 0 whenever either screen is entered.
extern int party_page;
// UDP port chosen on the host screen, 1024..65535.
extern int host_port;
// The join screen's field, at most JOIN_TEXT_MAX bytes.
extern std::string join_text;
// Hosting starts as soon as the creator has begun a new trip.
extern int host_pending;

constexpr int JOIN_TEXT_MAX = 21;
constexpr int HOST_PORT_MIN = 1024, HOST_PORT_MAX = 65535;

// "<n> players" for the party size row's index (n = index + 2).
std::string party_size_text(int index);
int host_port_clamp(int port);
// What the join text is: 1 a room code (only with a matchmaker), 2 a parsed address or join code
// (stored in parsed_addr), 0 neither.
int join_text_kind(const std::string& text);
// The hint line under the field, the "You join as" line and the waiting line without its dots.
std::string join_hint_text(const std::string& text);
std::string join_as_text(const std::string& name, int tent);
std::string join_wait_text();
// 0..3 dots, cycling every 2 s of the interface clock.
std::string join_wait_dots(float clock);

// Opens screen 18 or 19 at its first step with the interface reset, the cursor freed and a click.
void party_screen_enter(int screen);
// The step chips under the title row; returns the content top.
int hiker_card_draw(int x, int y, int w, const char* second_label, const char* second_icon);
// The creator's rows in a scrolled list from top down to the panel's footer.
void hiker_page_draw(int x, int y, int w, int h, int top);
// One frame of the host screen: 0 nothing, 1 host the saved trip, 2 host a new trip, 3 cancel.
int host_screen();
// One frame of the join screen: 0 nothing, 1 join, 2 cancel the attempt, 4 cancel.
int join_screen();
// party_host with the screen's port and size; the screen's "New players" choice is kept. A failure
// is toasted and gives 0.
int host_screen_start();
// The router's actions on the screens' results.
void host_screen_act(int result);
void join_screen_act(int result);
// Screens 16, 18 and 19, which Esc closes to the title.
int party_screen_exits_to_title(int screen);
