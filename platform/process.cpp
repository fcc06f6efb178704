/*
 * Starts child processes with posix_spawn and tracks them in a fixed table of slots.
 * process_create fills a free slot, process_exit_code polls it and stores the result once the
 * child ends, and process_release frees it. A child released while running moves to a separate
 * list, which these three calls go through without waiting. Table and list are plain statics
 * without a lock, so calls must not overlap. The quoting functions only build text, and
 * process_create does not use them.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int process_slot_count = 16;

// A zeroed slot counts as free, so the static table needs no setup. State 2 is set only by
// process_exit_code, and only process_release returns a slot to 0.
struct ProcessSlot {
    int state;  // 0 free, 1 running, 2 exited
    pid_t pid;
    int exit_code;  // -1 while running
};

ProcessSlot process_slots[process_slot_count];

// Children released while still running. They are reaped as they end, at every later call,
// so none stays behind as a zombie.
std::vector<pid_t>* process_orphans = nullptr;

void process_reap_orphans() {
    if (!process_orphans) return;
    std::vector<pid_t>& list = *process_orphans;
    for (size_t i = 0; i < list.size();) {
        int st;
        pid_t r = waitpid(list[i], &st, WNOHANG);
        // Zero means still running and EINTR decides nothing, so both keep the entry. Any other
        // result, an error included, drops it.
        if (r == 0 || (r < 0 && errno == EINTR)) {
            i++;
            continue;
        }
        // The last entry fills the gap, so i stays put and the moved pid is checked in the same
        // pass.
        list[i] = list.back();
        list.pop_back();
    }
}

// Decodes each sequence instead of only matching byte patterns, so bad code points are caught too.
// E2 82 AC builds up 2, 0x82, then 0x20AC and passes; an empty string passes as well.
int process_valid_utf8(const std::string& s) {
    const uint8_t* p = (const uint8_t*)s.data();
    size_t n = s.size(), i = 0;
    while (i < n) {
        uint8_t c = p[i];
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            i++;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return 0;
        }
        if (i + extra >= n) return 0;
        for (int k = 1; k <= extra; k++) {
            if ((p[i + k] & 0xC0) != 0x80) return 0;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // The smallest code point that needs each number of extra bytes. Overlong forms fall below
        // it: C0 80 decodes to 0, less than 0x80.
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        i += (size_t)extra + 1;
    }
    return 1;
}

int process_code_of_status(int st) {
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return 255;
}

}  // namespace

size_t text_len(const char* text) { return text ? strlen(text) : 0; }

int arg_needs_quotes(const char* text) {
    if (!text || !*text) return 1;
    for (const char* p = text; *p; p++)
        if (*p == '\t' || *p == '\n' || *p == 11 || *p == ' ' || *p == '"') return 1;
    return 0;
}

// Drops whatever buffer holds past pos, then appends. Backslashes are only counted in n until the
// next character shows whether the run stands before a quote, where it must be doubled, or before
// plain text, where it stays as it is.
size_t arg_quote_append(std::string& buffer, size_t pos, const std::string& arg) {
    buffer.resize(pos);
    if (!arg_needs_quotes(arg.c_str())) {
        buffer += arg;
        return buffer.size();
    }
    buffer += '"';
    size_t n = 0;
    for (char c : arg) {
        if (c == '\\') {
            n++;
        } else if (c == '"') {
            // One backslash and a quote become three backslashes and a quote: two for the
            // backslash, one to escape the quote.
            buffer.append(2 * n + 1, '\\');
            buffer += '"';
            n = 0;
        } else {
            buffer.append(n, '\\');
            buffer += c;
            n = 0;
        }
    }
    buffer.append(2 * n, '\\');
    buffer += '"';
    return buffer.size();
}

std::string command_line_build(const std::string& program, const std::vector<std::string>& args) {
    size_t room = program.size() + 4;
    for (const std::string& a : args) room += 2 * a.size() + 4;
    std::string line;
    line.reserve(room);
    line += '"';
    line += program;
    line += '"';
    for (const std::string& a : args) {
        line += ' ';
        arg_quote_append(line, line.size(), a);
    }
    return line;
}

int process_spawn(const std::string& program, const std::vector<std::string>& args) {
    if (program.empty()) return -1;
    return process_create(program, args);
}

int process_create(const std::string& program, const std::vector<std::string>& args) {
    process_reap_orphans();
    int slot = -1;
    for (int i = 0; i < process_slot_count; i++) {
        if (process_slots[i].state == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return -1;
    if (!process_valid_utf8(program)) return -1;
    // The strings reach the child as C strings, so an embedded NUL would cut one short.
    for (const std::string& a : args)
        if (!process_valid_utf8(a) || a.find('\0') != std::string::npos) return -1;
    if (program.find('\0') != std::string::npos) return -1;

    // The pointers borrow from program and args, which outlive the spawn call. The two extra
    // places are for the program path and the closing null.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&fa) != 0) return -1;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return -1;
    }
    // Only the standard streams pass to the child.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    // Blocked and ignored signals would otherwise carry over into the child, so it starts with an
    // empty mask and default handling of SIGPIPE and SIGCHLD.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0 || pid <= 0) return -1;

    process_slots[slot].state = 1;
    process_slots[slot].pid = pid;
    process_slots[slot].exit_code = -1;
    return slot;
}

int process_exit_code(int slot) {
    process_reap_orphans();
    if (slot < 0 || slot >= process_slot_count) return 255;
    ProcessSlot& s = process_slots[slot];
    if (s.state == 0) return 255;
    // A child can be reaped only once, so later calls answer from the stored code.
    if (s.state == 2) return s.exit_code;
    int st = 0;
    pid_t r;
    do {
        r = waitpid(s.pid, &st, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return -1;
    s.exit_code = r == s.pid ? process_code_of_status(st) : 255;
    s.state = 2;
    return s.exit_code;
}

void process_kill(int slot) {
    if (slot < 0 || slot >= process_slot_count) return;
    ProcessSlot& s = process_slots[slot];
    // In state 1 the child has not been reaped through its slot, so its pid still belongs to it.
    // After that the system may give the number to another process.
    if (s.state != 1) return;
    kill(s.pid, SIGKILL);
}

void process_release(int slot) {
    if (slot < 0 || slot >= process_slot_count) return;
    ProcessSlot& s = process_slots[slot];
    if (s.state == 0) return;
    // This last poll reaps a child that has just ended; only one still running goes to the orphan
    // list.
    if (s.state == 1 && process_exit_code(slot) == -1) {
        if (!process_orphans) process_orphans = new std::vector<pid_t>();
        process_orphans->push_back(s.pid);
    }
    s.state = 0;
    s.pid = 0;
    s.exit_code = -1;
    process_reap_orphans();
}

int process_pid(int slot) {
    if (slot < 0 || slot >= process_slot_count || process_slots[slot].state == 0) return 0;
    return (int)process_slots[slot].pid;
}
