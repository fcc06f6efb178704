// The translation lookup at the load of a busy screen: 300 texts a frame, most of them the same
// labels every frame and some built with numbers that change, over a catalogue of 1500 plain
// entries and 60 templates. Prints the cost per frame and the cache hit rate.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/lang.h"

namespace {

std::string catalogue() {
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: Bench\\n\"\n\n";
    for (int i = 0; i < 1500; ++i)
        po += "msgid \"Label number " + std::to_string(i) + " of the game\"\nmsgstr \"Etikett " + std::to_string(i) +
              "\"\n\n";
    static const char* const forms[] = {"Day {1}", "{1} dollars", "+{1} {2}", "Every {1} min", "{1} of {2} photographed",
                                        "Sell {1} for {2}", "{1}:{2}", "Warmth {1}%", "Water {1}%", "Energy {1}%"};
    for (int i = 0; i < 60; ++i)
        po += "msgid \"" + std::string(forms[i % 10]) + (i < 10 ? "" : " v" + std::to_string(i)) +
              "\"\nmsgstr \"[" + std::to_string(i) + "] {1} {2}\"\n\n";
    po += "msgid \"Plant fiber\"\nmsgstr \"Pflanzenfaser\"\n\nmsgid \"You need to eat.\"\nmsgstr \"Iss etwas.\"\n";
    return po;
}

}  // namespace

int main() {
    lang_catalogue_load(catalogue());
    lang_active = 1;
    printf("translate: %d plain entries, %d templates\n", tr_exact_count(), tr_template_count());

    std::vector<std::string> fixed;
    for (int i = 0; i < 240; ++i) fixed.push_back("Label number " + std::to_string(i * 5) + " of the game");
    for (int i = 0; i < 30; ++i) fixed.push_back("An untranslated line " + std::to_string(i));

    const int frames = 2000;
    std::vector<double> cost;
    cost.reserve(frames);
    std::vector<std::string> dynamic(30);
    double flush_cost = 0;
    int flush_frames = 0;
    for (int f = 0; f < frames; ++f) {
        const int64_t misses_before = tr_cache_stats.misses;
        // Texts that change every frame or every few frames: a clock, counters, stats.
        for (int k = 0; k < 30; ++k) {
            const int v = k < 10 ? f : f / (k + 1);
            switch (k % 5) {
            case 0: dynamic[k] = "Day " + std::to_string(v); break;
            case 1: dynamic[k] = std::to_string(v % 60) + ":" + std::to_string(k); break;
            case 2: dynamic[k] = "+" + std::to_string(v % 9 + 1) + " Plant fiber"; break;
            case 3: dynamic[k] = "Warmth " + std::to_string(v % 100) + "%"; break;
            default: dynamic[k] = "You need to eat. Item " + std::to_string(v) + " is low."; break;
            }
        }
        const auto t0 = std::chrono::steady_clock::now();
        size_t sink = 0;
        for (const std::string& s : fixed) sink += (size_t)translate(s.c_str())[0];
        for (const std::string& s : dynamic) sink += (size_t)translate(s.c_str())[0];
        cost.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (sink == 1) printf("\n");
        // A frame after the cache was emptied looks every fixed text up again.
        if (tr_cache_stats.misses - misses_before > 200) {
            flush_frames++;
            flush_cost += cost.back();
        }
    }
    std::vector<double> sorted = cost;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double c : cost) sum += c;
    const double hits = (double)tr_cache_stats.hits, all = hits + (double)tr_cache_stats.misses;
    printf("translate: 300 texts a frame over %d frames: mean %.1f us, median %.1f us, p99 %.1f us, worst %.1f us\n",
           frames, sum / frames, sorted[frames / 2], sorted[frames * 99 / 100], sorted.back());
    if (flush_frames) printf("translate: %d frames after a flush: mean %.1f us\n", flush_frames, flush_cost / flush_frames);
    printf("translate: cache hit rate %.2f %% (%lld hits, %lld misses)\n", 100.0 * hits / all,
           (long long)tr_cache_stats.hits, (long long)tr_cache_stats.misses);

    // The lookup without the cache, for scale.
    const auto t0 = std::chrono::steady_clock::now();
    size_t sink = 0;
    for (const std::string& s : fixed) sink += translate_uncached(s).size();
    for (const std::string& s : dynamic) sink += translate_uncached(s).size();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    printf("translate: the same 300 texts uncached: %.1f us (%zu bytes)\n", us, sink);
    return 0;
}
