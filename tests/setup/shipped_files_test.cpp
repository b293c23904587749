// The file set that ships with the setup program: in the build folder every file the setup
// program installs lies beside it (the assets as fresh copies of assets/), and the licence
// file says what the setup program's licence page says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "setup/install_engine.h"
#include "setup/setup_wizard.h"
#include "tests/support/test_support.h"

namespace {

const std::string kAssetFolder = std::string(VELLMORA_SOURCE_DIR) + "/assets/";

#ifdef VELLMORA_PROGRAM_DIR
bool isAsset(const std::string& name) {
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".mp3") == 0 || name.compare(name.size() - 4, 4, ".txt") == 0);
}
#endif

TEST(ShippedFiles, TheBuildFolderHoldsTheCompleteSetBesideTheSetupProgram) {
#ifndef VELLMORA_PROGRAM_DIR
    GTEST_SKIP() << "this build has no game and setup programs (VELLMORA_PROGRAMS=OFF)";
#else
    InstallState state;
    state.sourceDir = VELLMORA_PROGRAM_DIR;
    std::string missing;
    ASSERT_TRUE(scanSourceFiles(state, missing)) << "missing beside the setup program: " << missing;
    ASSERT_EQ(state.files.size(), kSetupFileCount);

    for (const SourceFile& file : state.files) {
        EXPECT_GT(file.size, 0u) << file.name;
        if (!isAsset(file.name)) continue;
        const std::vector<unsigned char> shipped = testing_support::readFileBytes(kAssetFolder + file.name);
        ASSERT_FALSE(shipped.empty()) << "assets/" << file.name << " is missing";
        EXPECT_TRUE(testing_support::readFileBytes(joinPath(VELLMORA_PROGRAM_DIR, file.name)) == shipped)
            << file.name << " beside the programs differs from assets/" << file.name;
    }
#endif
}

// Runs of blanks and line breaks become one space, so wrapped text compares with paragraphs.
std::string collapseBlanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

TEST(ShippedFiles, TheLicenceFileHoldsTheTermsOfTheSetupLicencePage) {
    const std::vector<unsigned char> bytes = testing_support::readFileBytes(kAssetFolder + "LICENSE.txt");
    ASSERT_FALSE(bytes.empty());
    const std::string text = collapseBlanks(std::string(bytes.begin(), bytes.end()));
    int clauses = 0;
    for (const std::string& paragraph : licenseParagraphs()) {
        if (paragraph.empty()) continue;
        ++clauses;
        EXPECT_NE(text.find(collapseBlanks(paragraph)), std::string::npos) << "LICENSE.txt lacks: " << paragraph;
    }
    EXPECT_EQ(clauses, 6);  // the heading and five clauses
}

}  // namespace
