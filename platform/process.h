// Child processes in slots 0..15 (-1 is the failure of starting one). A child gets the
// program path and its argument list directly, with no shell between; it inherits only the
// standard input, output and error, and is polled without waiting. Nothing here logs.
#pragma once
#include <string>
#include <vector>

int process_spawn(const std::string& program, const std::vector<std::string>& args);
// -1 while running; the exit code once ended (128 + signal for a child ended by a signal,
// so a kill reads 137); 255 for a slot outside 0..15 or a free slot.
int process_exit_code(int slot);
// Ends a running child; its next exit code reads 137.
void process_kill(int slot);
// Frees the slot whatever the child's state. A child still running is reaped later.
void process_release(int slot);

// The command line a child's C runtime would split back into the same arguments.
std::string command_line_build(const std::string& program, const std::vector<std::string>& args);
size_t arg_quote_append(std::string& buffer, size_t pos, const std::string& arg);
int arg_needs_quotes(const char* text);
size_t text_len(const char* text);

int process_create(const std::string& program, const std::vector<std::string>& args);
// The system's process id of a slot in use, 0 otherwise.
int process_pid(int slot);
