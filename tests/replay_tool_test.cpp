// vellanor-replay's own faults: the asset folder is read in place, a run whose frames or output
// could not be written ends with code 2 and one message, a script that is no regular file or too
// large is refused, and a run that leaves the game waiting stops at its bound.
// Built for POSIX hosts only: it starts the replay tool and sends it signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// Variables of about `bytes` in all added to the environment, past the usual bound of a quarter
// of the stack's limit, which is raised to fit them.
void pad_environment(size_t bytes) {
    constexpr size_t VARIABLE = 100 * 1024; // a variable's own bound is 128 KiB
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    const rlim_t wanted = static_cast<rlim_t>(bytes) * 8;
    if (stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < wanted) {
        stack.rlim_cur =
            stack.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, stack.rlim_max);
        setrlimit(RLIMIT_STACK, &stack);
    }
    const std::string value(VARIABLE, 'x');
    for (size_t i = 0; i * VARIABLE < bytes; ++i)
        setenv(("VELLANOR_PAD_" + std::to_string(i)).c_str(), value.c_str(), 1);
}

// Starts the tool in `cwd` (none: the test's own) with TMPDIR `tmpdir`, stdout to `stdout_path`
// and `padding` bytes more in its environment.
ToolRun start_tool(const Workspace& w, const std::vector<std::string>& arguments,
                   const std::string& tmpdir, const std::string& stdout_path,
                   const fs::path& cwd = {}, size_t padding = 0) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        if (padding) pad_environment(padding);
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

// The bound holds in the read itself, not only in the size the system gives beforehand: the
// tool's own environment as its script is a regular file of size 0 that reads as 5 MiB here.
TEST(ReplayTool, AScriptIsReadOnlyUpToItsBound) {
    const char* const environ_file = "/proc/self/environ";
    struct stat info;
    if (stat(environ_file, &info) != 0 || info.st_size != 0) GTEST_SKIP() << "no /proc";
    Workspace w;
    ToolRun run = start_tool(w, {"--data", DATA, "--script", environ_file},
                             (w.root / "tmp").string(), "/dev/null", {}, size_t{5} << 20);
    ASSERT_GT(run.pid, 0);
    const int status = wait_for(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(w.error_lines(),
              std::vector<std::string>{"vellanor-replay: --script " + std::string(environ_file) +
                                       ": larger than 4 MiB"});
}

// Without --frames a game left waiting for a key stops 10 minutes of presents (36,000) after the
// script's last line, with `stopped N` and one line on stderr; --frames goes past that bound.
TEST(ReplayTool, ARunLeftWaitingStopsTenMinutesAfterTheScriptsLastLine) {
    Workspace w;
    std::ofstream(w.root / "late.txt") << "0 -\n600 -\n# the last line is at 600\n";
    const struct {
        const char* name;
        std::string script, frames;
        int32_t stop;
        bool said; // a line on stderr
    } cases[] = {
        {"a script of one line at 0", "idle.txt", "", 36000, true},
        {"its last line at 600", "late.txt", "", 36600, true},
        {"--frames past the bound", "idle.txt", "36010", 36010, false},
    };
    for (const auto& c : cases) {
        const fs::path pipe = w.root / "out.pipe";
        fs::remove(pipe);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::vector<std::string> arguments = {"--data", DATA, "--script",
                                              (w.root / c.script).string()};
        if (!c.frames.empty()) arguments.insert(arguments.end(), {"--frames", c.frames});
        ToolRun run = start_tool(w, arguments, (w.root / "tmp").string(), pipe.string());
        ASSERT_GT(run.pid, 0) << c.name;
        std::FILE* out = std::fopen(pipe.c_str(), "r");
        ASSERT_NE(out, nullptr) << c.name;
        // Read until the tool ends, or until it presents past where it should have stopped.
        const std::string past = "present " + std::to_string(c.stop + 1) + "\n";
        std::string last;
        char line[64];
        bool ran_past = false;
        while (std::fgets(line, sizeof line, out)) {
            if (line == past) {
                ran_past = true;
                kill(run.pid, SIGKILL);
                break;
            }
            last = line;
        }
        std::fclose(out);
        const int status = wait_for(run);
        EXPECT_FALSE(ran_past) << c.name << ": still running at present " << c.stop + 1;
        if (ran_past) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
        EXPECT_EQ(last, "stopped " + std::to_string(c.stop) + "\n") << c.name;
        const std::vector<std::string> lines = w.error_lines();
        if (c.said) {
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_EQ(lines[0].rfind("vellanor-replay: stopped at present " +
                                         std::to_string(c.stop) + ", 36000 presents",
                                     0),
                      0u)
                << c.name << ": " << lines[0];
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{}) << c.name;
        }
    }
}

} // namespace
