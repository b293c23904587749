// A setup program that carries its file set: the packing and the reading of the index, an index
// that is damaged or hostile in any field, and the install engine installing from the set inside
// the setup program when the files are not beside it, in the same slices and with the same
// failures, and nothing at all from a set that is damaged or incomplete.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/localisation.h"
#include "platform/files.h"
#include "platform/installed_release.h"
#include "platform/sha256.h"
#include "setup/carried_set.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/setup/setup_test_support.h"

namespace fs = std::filesystem;
using namespace setup_testing;

namespace {

constexpr uint64_t MiB = 1048576;
constexpr size_t kProgramSize = 5000;

uint64_t getU64(const std::string& bytes, size_t at) {
    uint64_t value = 0;
    for (int k = 7; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return value;
}

void putNumber(std::string& bytes, size_t at, uint64_t value, int size) {
    for (int k = 0; k < size; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFFu);
}

// Where the fields of a carrying file lie, found as the setup program finds them.
struct Layout {
    size_t trailer = 0;  // start of the 32-byte trailer
    size_t index = 0;    // start of the index
    size_t entry0 = 0;   // start of the first entry (its name length)
    size_t entry0Offset = 0;
    size_t entry0Size = 0;
    size_t entry0Digest = 0;
};

Layout layoutOf(const std::string& bytes) {
    Layout l;
    l.trailer = bytes.size() - kCarriedTrailerSize;
    l.index = static_cast<size_t>(getU64(bytes, l.trailer + 16));
    l.entry0 = l.index + 12;
    const size_t nameLength = static_cast<unsigned char>(bytes[l.entry0]) | (static_cast<unsigned char>(bytes[l.entry0 + 1]) << 8);
    l.entry0Offset = l.entry0 + 2 + nameLength;
    l.entry0Size = l.entry0Offset + 8;
    l.entry0Digest = l.entry0Size + 8;
    return l;
}

struct CarriedSetup : ::testing::Test {
    PrivateHome home;
    InstallState state;
    std::string release;  // the program with the set beside it, as the build installs them
    std::string alone;    // the folder the carrying setup is started from, alone
    std::string carrier;  // the carrying setup program
    std::string target;

    void SetUp() override {
        setCurrentLanguage(0);
        release = home.root.file("release");
        alone = home.root.file("download");
        target = home.root.file("games/Vellmora");
        fs::create_directories(release);
        fs::create_directories(alone);
        carrier = alone + "/Vellmora-setup";
        writePatternFile(release + "/Vellmora-setup", kProgramSize);
        state.sourceDir = alone + "/";
        state.programPath = carrier;
        state.installDir = target;
        state.desktopShortcut = false;
        state.startMenuShortcut = false;
    }

    // Every file of the set, each with its own bytes (its name, then a pattern), of the given
    // sizes; missing sizes give 100 bytes.
    void makeRelease(const std::vector<size_t>& sizes) {
        for (size_t i = 0; i < kSetupFileCount; ++i) {
            const size_t size = i < sizes.size() ? sizes[i] : 100;
            std::string bytes = std::string(setupFileNames[i]) + std::string(size, '\0');
            for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(bytes[k] + ((k * 2654435761u) >> 13));
            writeFile(release + "/" + setupFileNames[i], bytes.substr(0, size));
        }
    }
    std::vector<std::string> allNames() const { return std::vector<std::string>(std::begin(setupFileNames), std::end(setupFileNames)); }

    void pack(const std::vector<std::string>& names) {
        std::string error;
        ASSERT_TRUE(writeCarryingProgram(release + "/Vellmora-setup", release, names, carrier, error)) << error;
    }
    void packAll() { pack(allNames()); }

    void scanAndStart() {
        std::string missing;
        ASSERT_TRUE(scanSourceFiles(state, missing)) << missing;
        ASSERT_TRUE(state.fromCarriedSet);
        startInstall(state);
        ASSERT_EQ(state.page, SetupPage::installing) << state.errorMessage;
    }
    void frame() { runInstallWork(state); }

    void expectInstalledExactly() {
        for (const char* name : setupFileNames) {
            EXPECT_EQ(readFile(target + "/" + name), readFile(release + "/" + name)) << name;
        }
    }
};

TEST_F(CarriedSetup, PackingWritesTheProgramThenTheFilesAndAnIndexThatReadsBack) {
    makeRelease({300, 0, 7});
    CarriedSet set;
    EXPECT_EQ(readCarriedSet(release + "/Vellmora-setup", set), CarriedSetRead::none);  // a plain program
    packAll();
    ASSERT_EQ(readCarriedSet(carrier, set), CarriedSetRead::found);
    EXPECT_EQ(set.programSize, kProgramSize);
    ASSERT_EQ(set.files.size(), kSetupFileCount);
    uint64_t offset = kProgramSize;
    for (size_t i = 0; i < kSetupFileCount; ++i) {
        const CarriedFile& file = set.files[i];
        EXPECT_EQ(file.name, setupFileNames[i]);
        EXPECT_EQ(file.offset, offset);
        EXPECT_EQ(file.size, fs::file_size(release + "/" + setupFileNames[i]));
        std::string digest;
        ASSERT_TRUE(sha256OfFile(release + "/" + setupFileNames[i], digest));
        EXPECT_EQ(file.sha256, digest);
        offset += file.size;
    }
    EXPECT_EQ(countIntactCarriedFiles(carrier, set, setupFileNames, kSetupFileCount), kSetupFileCount);
    const std::string bytes = readFile(carrier);
    EXPECT_EQ(bytes.substr(0, kProgramSize), readFile(release + "/Vellmora-setup"));

    // Packing a carrying program again (in place) replaces its set instead of adding one.
    makeRelease({9});
    std::string error;
    ASSERT_TRUE(writeCarryingProgram(carrier, release, allNames(), carrier, error)) << error;
    ASSERT_EQ(readCarriedSet(carrier, set), CarriedSetRead::found);
    EXPECT_EQ(set.programSize, kProgramSize);
    EXPECT_EQ(set.files[0].size, 9u);
    EXPECT_EQ(countIntactCarriedFiles(carrier, set, setupFileNames, kSetupFileCount), kSetupFileCount);
    EXPECT_FALSE(fs::exists(carrier + ".part"));
}

TEST_F(CarriedSetup, TheCarryingProgramKeepsThePermissionsOfTheProgram) {
    makeRelease({});
    chmod((release + "/Vellmora-setup").c_str(), 0751);
    packAll();
    struct stat info {};
    ASSERT_EQ(stat(carrier.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0751u);
}

TEST_F(CarriedSetup, AMissingFileToPackFailsAndLeavesNoOutput) {
    makeRelease({});
    fs::remove(release + "/music2.mp3");
    std::string error;
    EXPECT_FALSE(writeCarryingProgram(release + "/Vellmora-setup", release, allNames(), carrier, error));
    EXPECT_NE(error.find("music2.mp3"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(carrier));
    EXPECT_FALSE(fs::exists(carrier + ".part"));
}

// Every field of the trailer and the index, spoiled: the set reads as damaged (or, without its
// trailer, as none), and never leads a read out of the file (the sanitizer build checks).
TEST_F(CarriedSetup, ADamagedOrHostileIndexIsRefusedWithoutReadingOutOfRange) {
    makeRelease({100000});  // more than the index limit before the index
    packAll();
    const std::string good = readFile(carrier);
    const Layout l = layoutOf(good);
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        CarriedSetRead expected;
    };
    const Case cases[] = {
        {"cut by one byte", [](std::string& b) { b.pop_back(); }, CarriedSetRead::none},
        {"cut to a few bytes", [](std::string& b) { b.resize(10); }, CarriedSetRead::none},
        {"magic changed", [&](std::string& b) { b[l.trailer] ^= 1; }, CarriedSetRead::none},
        {"index offset past the file", [&](std::string& b) { putNumber(b, l.trailer + 16, b.size() + 100, 8); },
         CarriedSetRead::damaged},
        {"index offset wrapping", [&](std::string& b) { putNumber(b, l.trailer + 16, UINT64_MAX - 5, 8); },
         CarriedSetRead::damaged},
        {"index size beyond the file", [&](std::string& b) { putNumber(b, l.trailer + 24, UINT64_MAX, 8); },
         CarriedSetRead::damaged},
        {"index size above the limit",
         [&](std::string& b) {
             putNumber(b, l.trailer + 24, kCarriedIndexLimit + 1, 8);
             putNumber(b, l.trailer + 16, l.trailer - kCarriedIndexLimit - 1, 8);
         },
         CarriedSetRead::damaged},
        {"index size zero", [&](std::string& b) { putNumber(b, l.trailer + 24, 0, 8); putNumber(b, l.trailer + 16, l.trailer, 8); },
         CarriedSetRead::damaged},
        {"program size past the index", [&](std::string& b) { putNumber(b, l.index, l.index + 1, 8); },
         CarriedSetRead::damaged},
        {"file count huge", [&](std::string& b) { putNumber(b, l.index + 8, 0xFFFFFFFFu, 4); }, CarriedSetRead::damaged},
        {"file count one more", [&](std::string& b) { putNumber(b, l.index + 8, kSetupFileCount + 1, 4); },
         CarriedSetRead::damaged},
        {"file count one less (bytes left over)",
         [&](std::string& b) { putNumber(b, l.index + 8, kSetupFileCount - 1, 4); }, CarriedSetRead::damaged},
        {"name length zero", [&](std::string& b) { putNumber(b, l.entry0, 0, 2); }, CarriedSetRead::damaged},
        {"name length past the index", [&](std::string& b) { putNumber(b, l.entry0, 0xFFFF, 2); }, CarriedSetRead::damaged},
        {"file before the program's end", [&](std::string& b) { putNumber(b, l.entry0Offset, kProgramSize - 1, 8); },
         CarriedSetRead::damaged},
        {"file reaching into the index", [&](std::string& b) { putNumber(b, l.entry0Size, l.index, 8); },
         CarriedSetRead::damaged},
        {"file size wrapping", [&](std::string& b) { putNumber(b, l.entry0Size, UINT64_MAX, 8); }, CarriedSetRead::damaged},
        {"file offset past the file", [&](std::string& b) { putNumber(b, l.entry0Offset, UINT64_MAX - 3, 8); },
         CarriedSetRead::damaged},
        {"digest not hexadecimal", [&](std::string& b) { b[l.entry0Digest] = 'G'; }, CarriedSetRead::damaged},
        {"digest in capitals", [&](std::string& b) { b[l.entry0Digest + 3] = 'F'; }, CarriedSetRead::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.spoil(bytes);
        writeFile(carrier, bytes);
        CarriedSet set;
        set.programSize = 77;
        EXPECT_EQ(readCarriedSet(carrier, set), c.expected);
        EXPECT_EQ(set.programSize, 77u);  // untouched unless found
        std::string missing;
        EXPECT_FALSE(scanSourceFiles(state, missing));
        EXPECT_EQ(missing, setupFileNames[0]);
        EXPECT_TRUE(state.files.empty());
    }
}

TEST_F(CarriedSetup, AloneTheSetupInstallsItsCarriedSetInTheSameSlicesByteForByte) {
    makeRelease({10 * MiB, 5, 0});
    packAll();
    std::string missing;
    ASSERT_TRUE(scanSourceFiles(state, missing)) << missing;
    ASSERT_TRUE(state.fromCarriedSet);
    ASSERT_EQ(state.files.size(), kSetupFileCount);
    uint64_t total = 0;
    for (size_t i = 0; i < kSetupFileCount; ++i) {
        EXPECT_EQ(state.files[i].name, setupFileNames[i]);
        total += fs::file_size(release + "/" + setupFileNames[i]);
    }
    EXPECT_EQ(state.totalBytes, total);
    startInstall(state);
    ASSERT_EQ(state.page, SetupPage::installing);
    std::string recorded;
    for (const uint64_t done : {3 * MiB, 6 * MiB, 9 * MiB}) {
        frame();
        EXPECT_EQ(state.progressDone, done);
        EXPECT_EQ(state.fileIndex, 0u);
        EXPECT_EQ(state.files[0].status, FileCopyStatus::copying);
        EXPECT_FALSE(readInstalledRelease(target, recorded));  // not while files are missing
    }
    frame();  // the last MiB, then every small file in the same frame
    EXPECT_EQ(state.progressDone, total);
    EXPECT_EQ(state.fileIndex, kSetupFileCount);
    EXPECT_EQ(state.page, SetupPage::done);
    expectInstalledExactly();
    std::string digest;
    ASSERT_TRUE(sha256OfFile(carrier, digest));
    ASSERT_TRUE(readInstalledRelease(target, recorded));
    EXPECT_EQ(recorded, digest);
    EXPECT_FALSE(state.source.is_open());
    // No permissions travel with a carried file: the program is made runnable, the rest not.
    struct stat info {};
    ASSERT_EQ(stat((target + "/" + gameProgramFileName()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(stat((target + "/README.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(CarriedSetup, ACarriedFileEndingExactlyWithTheBudgetClosesInTheNextFrame) {
    makeRelease({3 * MiB, 5});
    packAll();
    scanAndStart();
    frame();
    EXPECT_EQ(state.progressDone, 3 * MiB);
    EXPECT_EQ(state.fileIndex, 0u);
    EXPECT_TRUE(state.source.is_open());
    frame();
    EXPECT_EQ(state.fileIndex, kSetupFileCount);
    expectInstalledExactly();
}

// Which files an install takes, and what it leaves recorded: a setup program that carries a set
// installs that set, also when a whole older release lies beside it, and records the release
// (the digest of the setup program itself); only a setup that carries nothing installs the files
// beside it, and it leaves no record. A damaged carried set fails with its own text even with
// good files beside it. Every case starts over an earlier install that recorded a release.
TEST_F(CarriedSetup, TheSourceIsTheCarriedSetWhenThereIsOneAndTheFilesBesideOnlyWhenThereIsNone) {
    makeRelease({});
    const std::string plain = release + "/Vellmora-setup";  // a setup program that carries nothing
    enum class Source { carried, beside, none };
    struct Case {
        const char* name;
        bool carries;
        bool damaged;
        bool beside;
        Source installs;
    };
    const Case cases[] = {
        {"carried set only", true, false, false, Source::carried},
        {"files beside only", false, false, true, Source::beside},
        {"both: the carried set", true, false, true, Source::carried},
        {"damaged carried set, good files beside", true, true, true, Source::none},
        {"damaged carried set alone", true, true, false, Source::none},
        {"neither", false, false, false, Source::none},
    };
    const std::string earlier(64, 'e');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(alone);
        fs::remove_all(target);
        fs::create_directories(alone);
        fs::create_directories(target);
        for (const char* name : setupFileNames) writeFile(target + "/" + name, "earlier");
        ASSERT_TRUE(writeInstalledRelease(target, earlier));
        if (c.carries) {
            packAll();
            if (c.damaged) {
                std::string bytes = readFile(carrier);
                bytes[kProgramSize + 3] ^= 0x01;  // in the first carried file
                writeFile(carrier, bytes);
            }
        } else {
            fs::copy_file(plain, carrier);
        }
        if (c.beside) {
            for (const char* name : setupFileNames) writeFile(alone + "/" + name, std::string("older ") + name);
        }

        InstallState install;
        install.sourceDir = state.sourceDir;
        install.programPath = carrier;
        install.installDir = target;
        install.desktopShortcut = install.startMenuShortcut = false;
        std::string missing;
        const bool scanned = scanSourceFiles(install, missing);
        EXPECT_EQ(scanned, c.installs != Source::none);
        EXPECT_EQ(install.fromCarriedSet, c.installs == Source::carried);
        startInstall(install);
        for (int k = 0; k < 4 && install.page == SetupPage::installing; ++k) runInstallWork(install);
        std::string recorded;
        const bool hasRecord = readInstalledRelease(target, recorded);
        if (c.installs == Source::none) {
            EXPECT_EQ(install.page, SetupPage::failed);
            EXPECT_EQ(install.errorMessage, c.damaged ? std::string(tr(TextId::setupDamaged))
                                                      : missingFilesMessage(setupFileNames[0]));
            EXPECT_FALSE(install.installStarted);
            // Nothing was started: the earlier install and its record stand as they were.
            for (const char* name : setupFileNames) EXPECT_EQ(readFile(target + "/" + name), "earlier") << name;
            EXPECT_TRUE(hasRecord);
            EXPECT_EQ(recorded, earlier);
            continue;
        }
        ASSERT_EQ(install.page, SetupPage::done) << install.errorMessage;
        for (const char* name : setupFileNames) {
            const std::string wanted =
                c.installs == Source::carried ? readFile(release + "/" + name) : std::string("older ") + name;
            EXPECT_EQ(readFile(target + "/" + name), wanted) << name;
        }
        if (c.installs == Source::carried) {
            std::string digest;
            ASSERT_TRUE(sha256OfFile(carrier, digest));
            EXPECT_TRUE(hasRecord);
            EXPECT_EQ(recorded, digest);
            EXPECT_EQ(install.programSha256, digest);
        } else {
            EXPECT_FALSE(hasRecord);  // loose files are no release: the earlier record went too
        }
    }
}

// A carried set that is damaged anywhere, or lacks a file, installs nothing: the scan names the
// first file that is not intact (the entries before it stay, as for a file missing beside the
// program), and the install ends on the failed page before any folder is made.
TEST_F(CarriedSetup, ADamagedOrIncompleteCarriedSetInstallsNothing) {
    makeRelease({});
    size_t music2 = 0;
    while (std::string(setupFileNames[music2]) != "music2.mp3") ++music2;
    struct Case {
        const char* name;
        std::function<void()> make;
        size_t firstBad;
    };
    const Case cases[] = {
        {"one byte of music2.mp3 flipped",
         [&] {
             packAll();
             CarriedSet set;
             ASSERT_EQ(readCarriedSet(carrier, set), CarriedSetRead::found);
             std::string bytes = readFile(carrier);
             bytes[static_cast<size_t>(set.files[music2].offset + 50)] ^= 0x20;
             writeFile(carrier, bytes);
         },
         music2},
        {"the last file left out",
         [&] {
             std::vector<std::string> names = allNames();
             names.pop_back();
             pack(names);
         },
         kSetupFileCount - 1},
        {"two files swapped",
         [&] {
             std::vector<std::string> names = allNames();
             std::swap(names[1], names[2]);
             pack(names);
         },
         1},
        {"a byte of the program itself flipped (not covered: the set is intact)",
         [&] {
             packAll();
             std::string bytes = readFile(carrier);
             bytes[10] ^= 0x20;
             writeFile(carrier, bytes);
         },
         kSetupFileCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::string missing;
        const bool found = scanSourceFiles(state, missing);
        if (c.firstBad == kSetupFileCount) {
            EXPECT_TRUE(found);
            continue;
        }
        ASSERT_FALSE(found);
        EXPECT_EQ(missing, setupFileNames[c.firstBad]);
        EXPECT_EQ(state.files.size(), c.firstBad);
        EXPECT_FALSE(state.fromCarriedSet);
        EXPECT_TRUE(state.carriedSetDamaged);
        EXPECT_EQ(scanFailureMessage(state, missing),
                  "This setup program is damaged or incomplete. Download it again and run the new copy.");
        startInstall(state);
        EXPECT_EQ(state.page, SetupPage::failed);
        EXPECT_EQ(state.errorMessage, scanFailureMessage(state, missing));
        EXPECT_FALSE(state.installStarted);
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(CarriedSetup, ACarrierCutShortAfterTheScanFailsTheFileAndNeverMarksItDone) {
    makeRelease({});
    packAll();
    scanAndStart();
    fs::resize_file(carrier, state.files[2].carriedOffset + 40);
    frame();
    EXPECT_EQ(state.page, SetupPage::failed);
    EXPECT_EQ(state.errorMessage, tr(TextId::setupDamaged));
    EXPECT_FALSE(fs::exists(target + "/" + kInstalledReleaseFileName));
    EXPECT_EQ(state.fileIndex, 2u);
    EXPECT_NE(state.files[2].status, FileCopyStatus::done);
    EXPECT_FALSE(fs::exists(target + "/" + setupFileNames[2]));
    EXPECT_FALSE(fs::exists(target + "/" + setupFileNames[2] + ".part"));
}

// An install that fails leaves no record: the earlier one is removed before the first file is
// replaced, and the failed install writes none; the same install, once it succeeds, does.
TEST_F(CarriedSetup, AFailedInstallLeavesNoRecordAndASuccessfulRetryWritesIt) {
    makeRelease({});
    packAll();
    fs::create_directories(target);
    ASSERT_TRUE(writeInstalledRelease(target, std::string(64, 'e')));
    scanAndStart();
    EXPECT_FALSE(fs::exists(target + "/" + kInstalledReleaseFileName));
    fs::create_directories(target + "/" + setupFileNames[kSetupFileCount - 1] + ".part");  // the last file cannot be written
    frame();
    ASSERT_EQ(state.page, SetupPage::failed);
    EXPECT_FALSE(fs::exists(target + "/" + kInstalledReleaseFileName));

    resetAfterFailure(state);
    fs::remove(target + "/" + setupFileNames[kSetupFileCount - 1] + ".part");
    startInstall(state);
    frame();
    ASSERT_EQ(state.page, SetupPage::done);
    std::string recorded, digest;
    ASSERT_TRUE(sha256OfFile(carrier, digest));
    ASSERT_TRUE(readInstalledRelease(target, recorded));
    EXPECT_EQ(recorded, digest);
}

// A carrying setup program cut short (an interrupted download) has lost its trailer, but it no
// longer ends where its program does: it reads as damaged, not as a program that carries
// nothing, and fails with the damaged-setup text even with a good release beside it. A real
// program file (this test program) shows where a program ends.
TEST_F(CarriedSetup, ACarryingProgramCutShortIsDamagedAndTheBareProgramIsNot) {
    const std::string self = readFile("/proc/self/exe");
    ASSERT_GT(self.size(), 4096u);
    writeFile(release + "/Vellmora-setup", self);
    EXPECT_EQ(programImageEnd(release + "/Vellmora-setup"), self.size());
    makeRelease({});
    packAll();
    const std::string packed = readFile(carrier);
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(carrier, set), CarriedSetRead::found);
    ASSERT_EQ(set.programSize, self.size());
    struct Case {
        const char* name;
        std::string bytes;
        CarriedSetRead expected;
    };
    const Case cases[] = {
        {"the bare program", self, CarriedSetRead::none},
        {"cut by one byte", packed.substr(0, packed.size() - 1), CarriedSetRead::damaged},
        {"cut within the carried files", packed.substr(0, self.size() + 150), CarriedSetRead::damaged},
        {"cut right after the program", packed.substr(0, self.size()), CarriedSetRead::none},  // the bare program again
        {"the program cut by one byte", self.substr(0, self.size() - 1), CarriedSetRead::damaged},
        {"bytes after the program", self + "appended", CarriedSetRead::damaged},
    };
    for (const char* name : setupFileNames) writeFile(alone + "/" + name, std::string("older ") + name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(carrier, c.bytes);
        CarriedSet read;
        EXPECT_EQ(readCarriedSet(carrier, read), c.expected);
        std::string missing;
        const bool scanned = scanSourceFiles(state, missing);
        EXPECT_EQ(scanned, c.expected == CarriedSetRead::none);  // the files beside it
        EXPECT_EQ(state.carriedSetDamaged, c.expected == CarriedSetRead::damaged);
        if (!scanned) {
            EXPECT_EQ(scanFailureMessage(state, missing), tr(TextId::setupDamaged));
        }
    }
}

#ifdef VELLMORA_PACK_SETUP
// The build's packing tool, as the install step runs it on a folder holding the setup program
// and this system's set.
TEST_F(CarriedSetup, ThePackingToolPacksTheFolderInPlace) {
    makeRelease({});
    const testing_support::RunResult run =
        testing_support::runProgram({VELLMORA_PACK_SETUP, "posix", release, "Vellmora-setup"}, {}, {}, 60);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    CarriedSet set;
    ASSERT_EQ(readCarriedSet(release + "/Vellmora-setup", set), CarriedSetRead::found);
    ASSERT_EQ(set.files.size(), std::size(kPosixSetupFiles));
    for (size_t i = 0; i < set.files.size(); ++i) EXPECT_EQ(set.files[i].name, kPosixSetupFiles[i]);
    EXPECT_EQ(countIntactCarriedFiles(release + "/Vellmora-setup", set, kPosixSetupFiles, std::size(kPosixSetupFiles)),
              std::size(kPosixSetupFiles));

    const testing_support::RunResult wrong =
        testing_support::runProgram({VELLMORA_PACK_SETUP, "windows", release, "Vellmora-setup"}, {}, {}, 60);
    EXPECT_EQ(wrong.exitCode, 1);  // the Windows set is not in this folder
    EXPECT_NE(wrong.err.find("Vellmora.exe"), std::string::npos) << wrong.err;
}
#endif

}  // namespace
