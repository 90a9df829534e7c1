// vellanor-replay's own faults: the asset folder is read in place, a run whose frames or output
// could not be written ends with code 2 and one message, and a script that is no regular file
// or too large is refused.
// Built for POSIX hosts only: it starts the replay tool and sends it signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const TOOL = VELLANOR_BUILD_DIR "/tools/replay/vellanor-replay";
const char* const DATA = VELLANOR_BUILD_DIR "/data";

// A folder of the test's own: the script, the tool's TMPDIR and its stderr.
struct Workspace {
    fs::path root;
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "vellanor-tool-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        fs::create_directory(root / "tmp");
        std::ofstream(root / "idle.txt") << "0 -\n"; // no key: the instructions screen for ever
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // What the tool left in its TMPDIR.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "tmp"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> error_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(root / "stderr.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

struct ToolRun {
    pid_t pid = -1;
};

// Starts the tool in `cwd` (none: the test's own) with TMPDIR `tmpdir`, stdout to `stdout_path`.
ToolRun start_tool(const Workspace& w, const std::vector<std::string>& arguments,
                   const std::string& tmpdir, const std::string& stdout_path,
                   const fs::path& cwd = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        const int out = open(stdout_path.c_str(), O_WRONLY);
        const int err = open((w.root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv = {const_cast<char*>(TOOL)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TOOL, argv.data());
        _exit(127);
    }
    return {pid};
}

int wait_for(const ToolRun& run) {
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

std::vector<std::string> idle_arguments(const Workspace& w) {
    return {"--data", DATA, "--script", (w.root / "idle.txt").string()};
}

// The asset folder is read where it is, by any name, from any working folder: nothing is made
// in TMPDIR or the working folder, and the game sees its files.
TEST(ReplayTool, ReadsADataFolderOfAnyNameInPlace) {
    Workspace w;
    fs::create_directory(w.root / "elsewhere");
    fs::create_directory_symlink(DATA, w.root / "assets");
    std::vector<std::string> arguments = {"--data",      "../assets", "--script",
                                          "../idle.txt", "--frames",  "3"};
    const std::string out = (w.root / "out.txt").string();
    std::ofstream(out).flush();
    ToolRun run = start_tool(w, arguments, (w.root / "tmp").string(), out, w.root / "elsewhere");
    ASSERT_GT(run.pid, 0);
    const int status = wait_for(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "present 1\npresent 2\npresent 3\nstopped 3\n");
    EXPECT_EQ(w.error_lines(), std::vector<std::string>{}) << "the game found all its files";
    EXPECT_EQ(w.leftovers(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(w.root / "elsewhere"));
}

struct FailedWriteCase {
    const char* name;
    std::string dump_dir;    // empty: no dump
    std::string stdout_path; // where stdout goes
    std::string message;     // the one line on stderr starts so
};

TEST(ReplayTool, AnOutputThatCannotBeWrittenEndsWithCode2AndOneMessage) {
    Workspace w;
    std::ofstream(w.root / "a-file") << "x";
    fs::create_directories(w.root / "blocked" / "frame-000002.bmp"); // a folder in a frame's place
    const std::string root = w.root.string();
    const FailedWriteCase cases[] = {
        {"dump folder's parent missing", root + "/missing/frames", "/dev/null",
         "vellanor-replay: --dump " + root + "/missing/frames: "},
        {"dump folder is a file", root + "/a-file", "/dev/null",
         "vellanor-replay: --dump " + root + "/a-file: not a directory"},
        {"a frame cannot be written", root + "/blocked", "/dev/null",
         "vellanor-replay: cannot write " + root + "/blocked/frame-000002.bmp: "},
        {"stdout is full", "", "/dev/full", "vellanor-replay: cannot write the output: "},
    };
    for (const FailedWriteCase& c : cases) {
        std::vector<std::string> arguments = idle_arguments(w);
        // Enough presents that the output outgrows stdout's buffer.
        arguments.insert(arguments.end(), {"--frames", "2000"});
        if (!c.dump_dir.empty()) arguments.insert(arguments.end(), {"--dump", c.dump_dir});
        ToolRun run = start_tool(w, arguments, (w.root / "tmp").string(), c.stdout_path);
        ASSERT_GT(run.pid, 0) << c.name;
        const int status = wait_for(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
            << c.name << ": status " << status;
        const std::vector<std::string> lines = w.error_lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << c.name << ": " << lines[0];
        EXPECT_EQ(w.leftovers(), std::vector<std::string>{}) << c.name;
    }
}

TEST(ReplayTool, AScriptThatIsNoRegularFileOrTooLargeIsRefusedWithCode2) {
    Workspace w;
    const std::string large = (w.root / "large.txt").string();
    {
        std::ofstream out(large);
        for (int frame = 0; frame < 500000; ++frame) out << frame << " space\n"; // 5.4 MB
    }
    const std::string folder = (w.root / "tmp").string();
    const struct {
        std::string path, message;
    } cases[] = {
        {"/dev/zero", "vellanor-replay: --script /dev/zero: not a regular file"},
        {folder, "vellanor-replay: --script " + folder + ": not a regular file"},
        {large, "vellanor-replay: --script " + large + ": larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        ToolRun run = start_tool(w, {"--data", DATA, "--script", c.path}, folder, "/dev/null");
        ASSERT_GT(run.pid, 0) << c.path;
        const int status = wait_for(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.path << ": " << status;
        const std::vector<std::string> lines = w.error_lines();
        ASSERT_FALSE(lines.empty()) << c.path;
        EXPECT_EQ(lines[0], c.message);
    }
}

} // namespace
