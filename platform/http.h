// One HTTP GET at a time per calling thread, without caching: WinINet on Windows, libcurl
// elsewhere. The body reaches the caller only when the server answered with status 200, so an
// error page is never mistaken for the requested data.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Receives the body in pieces; returning false stops the transfer, which then fails. It may run
// on a thread other than the caller's, but only while httpGet waits, never after it returned.
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

struct HttpGetOptions {
    const char* userAgent = "Vellmora";
    uint32_t connectTimeoutMs = 10000;
    // The transfer fails when no data has arrived for this long.
    uint32_t receiveTimeoutMs = 10000;
    // The whole transfer fails when it has not ended after this long; 0 for no limit. A server
    // that sends a byte now and then never trips the receive time-out, but this ends it.
    uint32_t totalTimeoutMs = 0;
    // The transfer fails when it stays slower than lowSpeedBytesPerSecond for lowSpeedTimeMs;
    // 0 in either for no limit.
    uint32_t lowSpeedBytesPerSecond = 0;
    uint32_t lowSpeedTimeMs = 0;
    // Connect directly even where a proxy is configured (an address on this computer itself).
    bool noProxy = false;
    // When set, receives the body's length as the server announced it (its Content-Length),
    // once, before the first piece of the body reaches the sink; not called when the answer
    // announced none. It runs under the same rules as the sink. The announced length is only
    // a figure to show: the sink alone decides how much it takes.
    std::function<void(uint64_t bytes)> lengthSink;
};

// The total time-out and the low-speed limit of HttpGetOptions, checked each time data arrives,
// for an HTTP library without such limits of its own (WinINet; libcurl has both). The speed is
// measured over spans of lowSpeedTimeMs: a span that ends with fewer bytes than the rate asks
// for fails the transfer, any other starts the next span.
struct TransferPace {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    Clock::time_point spanStart;
    uint64_t spanBytes = 0;

    void begin(Clock::time_point now);
    // Counts `bytes` that arrived by `now`; false once the transfer broke a limit.
    bool keepsPace(const HttpGetOptions& options, size_t bytes, Clock::time_point now);
};

// The value of a Content-Length header as text: decimal digits, optionally between spaces or
// tabs. False, bytes untouched, for anything else or a figure beyond 64 bits.
bool parseContentLength(const char* text, uint64_t& bytes);

// What went wrong, for logs and tests; the callers act only on the boolean result.
enum class HttpFailure : uint8_t { none, setup, network, status, stopped };

// Prepares the HTTP library for use on any thread. Call on the main thread before the first
// request (a repeated call does nothing).
void initHttpClient();

// GET of `url`, following redirects only to https. True when the whole body arrived with
// status 200 and the sink accepted every piece. *failure and *status (the last numeric status,
// 0 when none arrived) are filled when asked for.
bool httpGet(const std::string& url, const HttpGetOptions& options, const HttpBodySink& sink,
             HttpFailure* failure = nullptr, long* status = nullptr);
