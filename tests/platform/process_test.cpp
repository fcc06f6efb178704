/*
 * Runs real children, /bin/sh and /bin/sleep, through the process slot calls and checks quoting,
 * exit codes, arguments, inherited descriptors, slot reuse and reaping. A spawn gives a slot
 * number or -1; the exit code reads -1 while the child runs, and a release empties the slot. The
 * slot table is shared by the whole process and several tests expect slot 0 first, so a test must
 * release what it spawned before the next one starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"
#include "support/tmpdir.h"

namespace {

// Polls until the child ends; -1 when it has not within ten seconds.
int wait_exit(int slot) {
    for (int i = 0; i < 2000; i++) {
        int code = process_exit_code(slot);
        if (code != -1) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// The "sh" after the script becomes $0, so the entries of more arrive as $1, $2 and so on.
int sh(const std::string& script, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"-c", script, "sh"};
    args.insert(args.end(), more.begin(), more.end());
    return process_spawn("/bin/sh", args);
}

// 1 while the process has a child that is running or not yet reaped.
bool any_child_left() {
    // WNOWAIT leaves an ended child to be reaped by the code under test, and WNOHANG makes the
    // call succeed at once for a running one. It fails only when no child is left.
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

}  // namespace

TEST(Process, QuotingRule) {
    struct Case {
        std::string arg, quoted;
    } cases[] = {
        {"--play", "--play"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"a\\\\b", "a\\\\b"},                    // backslashes with nothing to quote stay single
        {"x\\ y\\", "\"x\\ y\\\\\""},            // a trailing backslash doubles before the closing quote
        {"\"", "\"\\\"\""},                      // a lone double quote
        {"a\\\"b", "\"a\\\\\\\"b\""},            // backslashes before a quote double, plus one
        {"tab\there", "\"tab\there\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"v\x0btab", "\"v\x0btab\""},
        {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
    };
    // Appending starts at offset 1, behind a byte already there, and must return the new end of
    // the buffer.
    for (auto& c : cases) {
        std::string buf = "X";
        size_t end = arg_quote_append(buf, 1, c.arg);
        EXPECT_EQ(buf.substr(1), c.quoted) << c.arg;
        EXPECT_EQ(end, buf.size());
    }
    // The program name is quoted even when it has no spaces; arguments are quoted only on need.
    EXPECT_EQ(command_line_build("C:\\Games\\tv.exe", {"--play", "", "a b"}),
              "\"C:\\Games\\tv.exe\" --play \"\" \"a b\"");
    EXPECT_EQ(command_line_build("p", {}), "\"p\"");
    EXPECT_EQ(arg_needs_quotes(nullptr), 1);
    EXPECT_EQ(arg_needs_quotes("plain"), 0);
    EXPECT_EQ(text_len(nullptr), 0u);
    EXPECT_EQ(text_len("abc"), 3u);
}

TEST(Process, ExitCodes) {
    int s = sh("exit 3");
    ASSERT_EQ(s, 0);
    EXPECT_EQ(wait_exit(s), 3);
    EXPECT_EQ(process_exit_code(s), 3);  // kept after the first sighting
    process_release(s);
    EXPECT_EQ(process_exit_code(s), 255);

    s = sh("exit 0");
    EXPECT_EQ(wait_exit(s), 0);
    EXPECT_EQ(process_exit_code(s), 0);
    EXPECT_EQ(process_exit_code(s), 0);
    process_release(s);

    s = process_spawn("/bin/sleep", {"10"});
    ASSERT_GE(s, 0);
    EXPECT_EQ(process_exit_code(s), -1);
    process_kill(s);
    // 137 is 128 + 9, the number of SIGKILL.
    EXPECT_EQ(wait_exit(s), 137);
    process_kill(s);  // no longer running: nothing
    EXPECT_EQ(process_exit_code(s), 137);
    process_release(s);

    // Ended by another signal: 128 + its number.
    s = sh("kill -TERM $$; sleep 5");
    EXPECT_EQ(wait_exit(s), 128 + SIGTERM);
    process_release(s);

    // -1 and 16 lie just outside slots 0 to 15, while 7 is in range but empty; all three read 255.
    for (int bad : {-1, 16, 7}) EXPECT_EQ(process_exit_code(bad), 255) << bad;
    process_kill(16);
    process_release(-1);
}

TEST(Process, ArgumentsPassWithoutAShell) {
    tvtest::TmpDir tmp("proc");
    std::string marker = tmp / "ran";
    // Each argument arrives as given; none is interpreted.
    std::string inject = "$(touch " + marker + ")";
    // The exit code names the failed check: 10 for the count, 11 to 14 for the arguments in order.
    // Single quotes keep the script itself from running the inject text.
    int s = sh("test \"$#\" = 4 || exit 10; test \"$1\" = 'a b' || exit 11; test -z \"$2\" || exit 12; "
               "test \"$3\" = 'x\"y\\' || exit 13; test \"$4\" = '" + inject + "' || exit 14; exit 0",
               {"a b", "", "x\"y\\", inject});
    ASSERT_GE(s, 0);
    EXPECT_EQ(wait_exit(s), 0);
    process_release(s);
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST(Process, ChildInheritsOnlyStandardStreams) {
    int fd = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(fd, 0);
    // A fixed high number lets the script name the descriptor: exit 1 means it leaked, exit 2 that
    // standard output is missing.
    ASSERT_EQ(dup2(fd, 57), 57);
    int s = sh("test -e /proc/self/fd/57 && exit 1; test -e /proc/self/fd/1 || exit 2; exit 0");
    EXPECT_EQ(wait_exit(s), 0);
    process_release(s);
    close(57);
    close(fd);
}

TEST(Process, SpawnFailuresTakeNoSlot) {
    EXPECT_EQ(process_spawn("", {}), -1);
    EXPECT_EQ(process_spawn("/no/such/program", {}), -1);
    EXPECT_EQ(process_spawn("sh", {"-c", "exit 0"}), -1);  // no search of PATH
    EXPECT_EQ(process_spawn("/bin/sh", {"-c", "exit 0", "\xff\xfe"}), -1);  // not UTF-8
    // Valid UTF-8 is accepted, and getting slot 0 shows that the four failures above took none.
    EXPECT_EQ(process_spawn("/bin/sh", {"-c", "exit 0", "\xc3\xa9"}), 0);
    process_release(0);
}

TEST(Process, SixteenSlotsAndReuse) {
    std::vector<int> slots;
    for (int i = 0; i < 16; i++) {
        slots.push_back(process_spawn("/bin/sleep", {"10"}));
        EXPECT_EQ(slots.back(), i);
    }
    EXPECT_EQ(process_spawn("/bin/sleep", {"10"}), -1);
    process_kill(3);
    EXPECT_EQ(wait_exit(3), 137);
    process_release(3);
    // Slot 3 is the only empty one, so the new child gets it and the loop below, which covers 0 to
    // 15, cleans it up too.
    EXPECT_EQ(process_spawn("/bin/sleep", {"10"}), 3);
    for (int s : slots) {
        process_kill(s);
        // Waiting before the release lets the child be reaped, which the last check relies on.
        wait_exit(s);
        process_release(s);
    }
    EXPECT_FALSE(any_child_left());
}

TEST(Process, ReleasedRunningChildIsReaped) {
    int s = sh("sleep 0.2");
    ASSERT_GE(s, 0);
    int pid = process_pid(s);
    ASSERT_GT(pid, 0);
    process_release(s);
    EXPECT_EQ(process_pid(s), 0);
    EXPECT_EQ(process_exit_code(s), 255);
    // Later calls reap it once it ends.
    bool left = true;
    for (int i = 0; i < 1000 && left; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Called for its side effect of reaping released children; the result is not used.
        process_exit_code(0);
        left = any_child_left();
    }
    EXPECT_FALSE(left);
}
