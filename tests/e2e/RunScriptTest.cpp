// `scripts/run` on a fresh clone says that it builds and shows the build's
// progress, then starts the program; once the program is up to date it starts
// it at once and says nothing. The script runs in a tree of its own whose
// program is a stub printing its arguments: the real first build takes minutes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuilding = "Building Orvanta (the first time takes a few minutes)\n";
constexpr const char* kStarted = "stub started with: song.mid\n";

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/orvanta-run-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        root = folder;
        fs::create_directories(root / "scripts");
        fs::copy_file(ORV_SOURCE_DIR "/scripts/run", root / "scripts/run");
        // Every package present, as on a machine set up before.
        Write(root / "scripts/install-deps", "#!/bin/sh\nexit 0\n");
        fs::permissions(root / "scripts/install-deps", fs::perms::owner_all);
        Write(root / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.16)\nproject(stub C)\nadd_subdirectory(src/app)\n");
        // Its sources found as the project finds its own, which Ninja checks on every build.
        Write(root / "src/app/CMakeLists.txt",
              "file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.c)\nadd_executable(orvanta ${sources})\n");
        writeProgram("stub started with:");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void writeProgram(const std::string& greeting)
    {
        Write(root / "src/app/main.c", "#include <stdio.h>\nint main(int argc, char** argv) {\n  printf(\"" + greeting +
                                           "\");\n  for (int i = 1; i < argc; ++i) printf(\" %s\", argv[i]);\n"
                                           "  printf(\"\\n\");\n  return 0;\n}\n");
    }

    // What the script printed (standard output and error), and whether it succeeded.
    std::string run(bool& ok) const
    {
        const std::string command = "cd '" + root.string() + "' && DISPLAY=:0 ORV_JOBS=2 scripts/run song.mid 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        if (!pipe) return out;
        std::array<char, 4096> buffer;
        for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
        ok = pclose(pipe) == 0;
        return out;
    }

    fs::path root;
};

TEST_F(RunScriptTest, ItSaysThatItBuildsShowsTheProgressAndStartsAnUpToDateProgramSilently)
{
    bool ok = false;
    const std::string first = run(ok);
    ASSERT_TRUE(ok) << first;
    EXPECT_EQ(first.rfind(kBuilding, 0), 0u) << first;
    EXPECT_NE(first.find("[2/2] Linking C executable src/app/orvanta"), std::string::npos) << "the build's progress:\n" << first;
    EXPECT_TRUE(first.ends_with(kStarted)) << first;

    EXPECT_EQ(run(ok), kStarted) << "up to date: nothing but the program";
    EXPECT_TRUE(ok);

    // A source changed since: the script says it builds again.
    writeProgram("stub rebuilt, started with:");
    const std::string again = run(ok);
    EXPECT_EQ(again.rfind(kBuilding, 0), 0u) << again;
    EXPECT_TRUE(again.ends_with("stub rebuilt, started with: song.mid\n")) << again;
}

} // namespace
