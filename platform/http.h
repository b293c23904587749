// One HTTP GET at a time per calling thread, without caching: WinINet on Windows, libcurl
// elsewhere. The body reaches the caller only when the server answered with status 200, so an
// error page is never mistaken for the requested data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Receives the body in pieces; returning false stops the transfer, which then fails.
using HttpBodySink = std::function<bool(const char* data, size_t size)>;

struct HttpGetOptions {
    const char* userAgent = "Vellmora";
    uint32_t connectTimeoutMs = 10000;
    // The transfer fails when no data has arrived for this long.
    uint32_t receiveTimeoutMs = 10000;
    // Connect directly even where a proxy is configured (an address on this computer itself).
    bool noProxy = false;
};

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
