#include "platform/clock.h"

#include <cerrno>
#include <ctime>

uint64_t clock_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

uint64_t clock_cpu_us() {
    timespec ts;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

void sleep_whole_ms(int64_t us) {
    if (us < 1000) return;
    int64_t ms = us / 1000;
    timespec d = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    while (nanosleep(&d, &d) != 0 && errno == EINTR) {
    }
}

// An absolute deadline on the monotonic clock, so a signal that wakes the thread early does not
// stretch the wait when it resumes.
void sleep_precise(int64_t us) {
    if (us <= 0) return;
    timespec t;
    if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) {
        sleep_whole_ms(us);
        return;
    }
    int64_t ns = (int64_t)t.tv_nsec + (us % 1000000) * 1000;
    t.tv_sec += (time_t)(us / 1000000 + ns / 1000000000);
    t.tv_nsec = (long)(ns % 1000000000);
    int rc;
    while ((rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr)) == EINTR) {
    }
    if (rc != 0) sleep_whole_ms(us);
}
