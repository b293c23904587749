// Cost of the update client's hashing: SHA-256 of data in memory and of a file read in 64 KiB
// chunks (a setup program of a few megabytes is hashed once per download), and the game-file
// listing the launcher builds on request.
#include "launcher/launcher_screen.h"
#include "platform/sha256.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Sha256OfString(benchmark::State& state) {
    const std::string data(static_cast<size_t>(state.range(0)), 'v');
    for (auto _ : state) benchmark::DoNotOptimize(sha256OfString(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Sha256OfString)->Arg(64)->Arg(4096)->Arg(1 << 20);

// A temporary folder under TMPDIR holding one file of the given size and a few small ones.
struct BenchFolder {
    std::string dir;
    explicit BenchFolder(size_t bigBytes) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vellmora-bench-XXXXXX";
        if (!mkdtemp(&pattern[0])) return;
        dir = pattern;
        const std::string chunk(65536, 'b');
        if (std::FILE* f = std::fopen((dir + "/big.bin").c_str(), "wb")) {
            for (size_t done = 0; done < bigBytes; done += chunk.size()) std::fwrite(chunk.data(), 1, chunk.size(), f);
            std::fclose(f);
        }
        for (int k = 0; k < 8; ++k) {
            if (std::FILE* f = std::fopen((dir + "/small" + std::to_string(k)).c_str(), "wb")) std::fclose(f);
        }
    }
    ~BenchFolder() {
        if (dir.empty()) return;
        std::remove((dir + "/big.bin").c_str());
        for (int k = 0; k < 8; ++k) std::remove((dir + "/small" + std::to_string(k)).c_str());
        rmdir(dir.c_str());
    }
};

void Sha256OfFile16MiB(benchmark::State& state) {
    BenchFolder folder(16u << 20);
    std::string digest;
    for (auto _ : state) {
        if (!sha256OfFile(folder.dir + "/big.bin", digest)) state.SkipWithError("file not readable");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (16 << 20));
}
BENCHMARK(Sha256OfFile16MiB)->Unit(benchmark::kMillisecond);

void ListGameFiles(benchmark::State& state) {
    BenchFolder folder(0);
    for (auto _ : state) benchmark::DoNotOptimize(listGameFiles(folder.dir));
}
BENCHMARK(ListGameFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
