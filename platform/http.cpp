#include "platform/http.h"

// Must be called before keepsPace, which measures from both the start of the transfer and the
// start of the current span.
void TransferPace::begin(Clock::time_point now) {
    start = now;
    spanStart = now;
    spanBytes = 0;
}

bool TransferPace::keepsPace(const HttpGetOptions& options, size_t bytes, Clock::time_point now) {
    using std::chrono::milliseconds;
    if (options.totalTimeoutMs > 0 && now - start >= milliseconds(options.totalTimeoutMs)) return false;
    spanBytes += bytes;
    if (options.lowSpeedBytesPerSecond == 0 || options.lowSpeedTimeMs == 0) return true;
    const auto spanMs = std::chrono::duration_cast<milliseconds>(now - spanStart).count();
    if (spanMs < static_cast<long long>(options.lowSpeedTimeMs)) return true;
    // Bytes per second below the rate, compared without a division.
    if (spanBytes * 1000 < static_cast<uint64_t>(options.lowSpeedBytesPerSecond) * static_cast<uint64_t>(spanMs)) {
        return false;
    }
    spanStart = now;
    spanBytes = 0;
    return true;
}

bool parseContentLength(const char* text, uint64_t& bytes) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text < '0' || *text > '9') return false;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '\0') return false;
    bytes = value;
    return true;
}

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <wininet.h>

#include "platform/deadline_call.h"

// WinINet needs no global set-up; the empty body lets callers do the same on both platforms.
void initHttpClient() {}

bool httpGet(const std::string& url, const HttpGetOptions& options, const HttpBodySink& sink, HttpFailure* failure,
             long* status) {
    HttpFailure why = HttpFailure::none;
    DWORD code = 0;
    bool ok = false;
    HINTERNET session = InternetOpenA(options.userAgent,
                                      options.noProxy ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG,
                                      nullptr, nullptr, 0);
    if (!session) {
        why = HttpFailure::setup;
    } else {
        DWORD connectMs = options.connectTimeoutMs, receiveMs = options.receiveTimeoutMs;
        InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof(connectMs));
        InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof(receiveMs));
        // A server that sends its headers a byte at a time keeps InternetOpenUrlA waiting however
        // long the total time-out, as each byte restarts the receive time-out: the request runs
        // on a thread of its own, given up at the deadline. Giving up closes the session, which
        // closes the request under it and cancels a blocked call where WinINet allows; the sink,
        // the results and the request handle are touched only while the caller still waits.
        const auto request = [session, url, options, &sink, &why, &code, &ok](DeadlineCallLink& link) {
            HttpFailure requestWhy = HttpFailure::none;
            DWORD requestCode = 0;
            bool requestOk = false;
            TransferPace pace;
            pace.begin(TransferPace::Clock::now());
            // WinINet follows redirects itself and refuses one from https to http.
            HINTERNET handle = InternetOpenUrlA(session, url.c_str(), nullptr, 0,
                                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
            if (!handle) {
                requestWhy = HttpFailure::network;
            } else {
                DWORD size = sizeof(requestCode);
                if (!HttpQueryInfoA(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &requestCode, &size,
                                    nullptr) ||
                    requestCode != 200) {
                    requestWhy = HttpFailure::status;
                } else {
                    if (options.lengthSink) {
                        // Read as text: the number form of the query is 32 bits wide.
                        char length[32] = {};
                        DWORD lengthSize = sizeof(length) - 1;
                        uint64_t bytes = 0;
                        if (HttpQueryInfoA(handle, HTTP_QUERY_CONTENT_LENGTH, length, &lengthSize, nullptr) &&
                            parseContentLength(length, bytes)) {
                            link.withCaller([&] { options.lengthSink(bytes); });
                        }
                    }
                    // Every receive restarts WinINet's own time-out, so the limits on the whole
                    // transfer are checked here. Asking what has arrived first makes each read
                    // return as soon as there is data, instead of waiting to fill the buffer.
                    char buffer[16384];
                    for (;;) {
                        DWORD available = 0;
                        DWORD got = 0;
                        if (!InternetQueryDataAvailable(handle, &available, 0, 0)) {
                            requestWhy = HttpFailure::network;
                            break;
                        }
                        const DWORD want =
                            available == 0 || available > sizeof(buffer) ? DWORD(sizeof(buffer)) : available;
                        if (!InternetReadFile(handle, buffer, want, &got)) {
                            requestWhy = HttpFailure::network;
                            break;
                        }
                        if (got == 0) {
                            requestOk = true;
                            break;
                        }
                        if (!pace.keepsPace(options, got, TransferPace::Clock::now())) {
                            requestWhy = HttpFailure::network;
                            break;
                        }
                        bool accepted = false;
                        if (!link.withCaller([&] { accepted = sink(buffer, got); }) || !accepted) {
                            requestWhy = HttpFailure::stopped;
                            break;
                        }
                    }
                }
            }
            link.withCaller([&] {
                if (handle) InternetCloseHandle(handle);
                ok = requestOk;
                why = requestWhy;
                code = requestCode;
            });
        };
        if (runWithDeadline(std::chrono::milliseconds(options.totalTimeoutMs), request,
                            [session] { InternetCloseHandle(session); })) {
            InternetCloseHandle(session);
        } else {
            ok = false;
            why = HttpFailure::network;
        }
    }
    if (failure) *failure = why;
    if (status) *status = static_cast<long>(code);
    return ok;
}

#else

#include <curl/curl.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* curl = nullptr;
    const HttpBodySink* sink = nullptr;
    const std::function<void(uint64_t)>* lengthSink = nullptr;
    bool lengthTold = false;
    Clock::time_point lastData;
    uint32_t receiveTimeoutMs = 0;
    bool badStatus = false;
    bool stopped = false;
    bool stalled = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    t.lastData = Clock::now();
    // Bodies of followed redirects never come here; this is the final answer's body.
    long code = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200) {
        t.badStatus = true;
        return 0;
    }
    if (!t.lengthTold) {
        t.lengthTold = true;
        curl_off_t length = -1;
        if (*t.lengthSink && curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length >= 0) {
            (*t.lengthSink)(static_cast<uint64_t>(length));
        }
    }
    const size_t bytes = size * count;
    if (bytes > 0 && !(*t.sink)(data, bytes)) {
        t.stopped = true;
        return 0;
    }
    return bytes;
}

size_t onHeader(char*, size_t size, size_t count, void* user) {
    // Headers count as received data too, so an answer still sending them is not idle.
    static_cast<Transfer*>(user)->lastData = Clock::now();
    return size * count;
}

// A receive time-out like WinINet's: the transfer ends when nothing has arrived for that long,
// however long the whole transfer takes.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    Transfer& t = *static_cast<Transfer*>(user);
    // libcurl calls this about once a second even when nothing arrives, so a stall is noticed
    // slightly late. A non-zero return ends the transfer.
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.lastData).count();
    if (idle > static_cast<long long>(t.receiveTimeoutMs)) {
        t.stalled = true;
        return 1;
    }
    return 0;
}

}  // namespace

void initHttpClient() {
    // Not guarded by a lock, which is why it belongs on the main thread. After a failure it stays
    // false and the next call tries again.
    static bool done = false;
    if (done) return;
    done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

bool httpGet(const std::string& url, const HttpGetOptions& options, const HttpBodySink& sink, HttpFailure* failure,
             long* status) {
    Transfer t;
    t.sink = &sink;
    t.lengthSink = &options.lengthSink;
    t.receiveTimeoutMs = options.receiveTimeoutMs;
    long code = 0;
    HttpFailure why = HttpFailure::none;
    t.curl = curl_easy_init();
    if (!t.curl) {
        if (failure) *failure = HttpFailure::setup;
        if (status) *status = 0;
        return false;
    }
    CURL* c = t.curl;
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    bool configured = headers != nullptr;
    configured = configured && curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_USERAGENT, options.userAgent) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    configured = configured &&
                 curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs)) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_HEADERDATA, &t) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t) == CURLE_OK;
    configured = configured && curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    if (options.noProxy) configured = configured && curl_easy_setopt(c, CURLOPT_NOPROXY, "*") == CURLE_OK;
    if (options.totalTimeoutMs > 0) {
        configured = configured &&
                     curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs)) == CURLE_OK;
    }
    if (options.lowSpeedBytesPerSecond > 0 && options.lowSpeedTimeMs > 0) {
        // libcurl counts the low-speed time in whole seconds.
        const long seconds = static_cast<long>((options.lowSpeedTimeMs + 999) / 1000);
        configured = configured &&
                     curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytesPerSecond)) ==
                         CURLE_OK;
        configured = configured && curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds) == CURLE_OK;
    }

    bool ok = false;
    if (!configured) {
        why = HttpFailure::setup;
    } else {
        t.lastData = Clock::now();
        const CURLcode result = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        if (t.stopped) {
            why = HttpFailure::stopped;
        } else if (t.badStatus) {
            why = HttpFailure::status;
        } else if (result != CURLE_OK) {
            why = HttpFailure::network;
        } else if (code != 200) {  // an answer without a body, such as an empty 404
            why = HttpFailure::status;
        } else {
            ok = true;
        }
    }
    curl_easy_cleanup(c);
    curl_slist_free_all(headers);
    if (failure) *failure = why;
    if (status) *status = code;
    return ok;
}

#endif
