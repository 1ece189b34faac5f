#include "cli_runner.h"

#include "fixtures.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Polls until the condition holds; false when it never did within the bound.
bool PollFor(const std::function<bool()>& condition, int boundMs = 60000)
{
    for (int waited = 0; waited < boundMs; waited += 5) {
        if (condition())
            return true;
        usleep(5000);
    }
    return condition();
}

// True while the process holds a file of the folder open.
bool ReadsFrom(pid_t pid, const std::string& folder)
{
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (target.rfind(folder + "/", 0) == 0)
            return true;
    }
    return false;
}

// True once the child runs the program (no longer the test's copy before exec), or has
// ended already.
bool RunsOrEnded(pid_t pid, const std::string& program)
{
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::path(program))
        return true;
    const std::string stat = FileContents("/proc/" + std::to_string(pid) + "/stat");
    const size_t state = stat.rfind(") ");
    return state != std::string::npos && stat.compare(state + 2, 1, "Z") == 0;
}

// Every phase of a run ends within a second of Ctrl+C, SIGTERM or SIGHUP, with the
// status of the signal: creating the output folder, probing a long list, converting
// files at once, and converting files whose stage no longer answers (an encoder library
// whose encoding never returns, beside a copy of the program). The bound of the wait
// is only there so that a run that never ends fails the test.
TEST(CliSignals, EndTheRunInEveryPhase)
{
    CliRunner cli;
    const std::string home = cli.Home();
    // A folder of copies of one tone of the given length.
    auto folderOf = [&](const char* name, double seconds, int copies) {
        AacFixture fixture;
        fixture.seconds = seconds;
        const std::string tone = MakeAacMp4(home + "/" + name + ".mp4", fixture);
        const std::string folder = home + "/" + name;
        fs::create_directory(folder);
        for (int i = 0; !tone.empty() && i < copies; ++i)
            fs::copy_file(tone, folder + "/" + std::to_string(i) + ".mp4");
        return tone.empty() ? std::string() : folder;
    };
    const std::string list = folderOf("list", 1, 1500);
    const std::string eight = folderOf("eight", 60, 8);
    ASSERT_FALSE(list.empty() || eight.empty()) << "ffmpeg could not make the fixtures";
    const std::string one = list + "/0.mp4";
    const std::string stuckProgram = home + "/stuck/tonvera-cli";
    fs::create_directory(home + "/stuck");
    fs::copy_file(TONVERA_CLI, stuckProgram);
    fs::copy_file(STUCK_ENCODER, home + "/stuck/liblame_enc.so");
    // The copy reads its sources through the reader beside it, as the program does.
    fs::copy_file(TONVERA_READER, home + "/stuck/tonvera-reader");

    const struct {
        const char* phase;
        std::vector<std::string> args; // the output folder is added
        bool stuck;
        std::function<bool(pid_t, const std::string&)> reached;
        bool mayEndByItself;
    } phases[] = {
        {"folder creation", {"-o", "/proc/tonvera/out", one}, false,
         [](pid_t pid, const std::string&) { return RunsOrEnded(pid, TONVERA_CLI); }, true},
        {"probing a list", {list}, false, [&](pid_t pid, const std::string&) { return ReadsFrom(pid, list); }, false},
        {"converting four at once", {"-j", "4", eight}, false,
         [](pid_t, const std::string& out) { return PartFiles(out, 32 * 1024) == 4; }, false},
        {"stages that do not answer", {"-j", "8", eight}, true,
         [](pid_t, const std::string& out) { return PartFiles(out, 0) == 8; }, false},
    };
    int run = 0;
    for (const auto& p : phases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(p.phase) + ", signal " + std::to_string(signal));
            const std::string out = home + "/out" + std::to_string(++run);
            std::vector<std::string> args = p.args;
            if (args.front() != "-o")
                args.insert(args.begin(), {"-o", out});
            cli.SetProgram(p.stuck ? stuckProgram : TONVERA_CLI);
            const pid_t pid = cli.Start(args);
            ASSERT_TRUE(PollFor([&] { return p.reached(pid, out); })) << "the phase was never reached";
            kill(pid, signal);
            const CliResult r = cli.Finish(pid, 10000);
            ASSERT_TRUE(r.status != -1 || r.signal != 0) << "the run did not end\n" << r.err;
            // Before the program takes the signals over, they end it as they end any.
            if (!(p.mayEndByItself && (r.status == 1 || r.signal == signal))) {
                EXPECT_EQ(r.status, 128 + signal) << r.err;
                EXPECT_NE(r.err.find("tonvera-cli: cancelled"), std::string::npos) << r.err;
            }
            EXPECT_EQ(r.out, "") << "no MP3 is listed as converted";
            // The cancel's wait ends before the stuck stages do: each file in progress
            // is still said to be cancelled, and none of them ever gets its MP3.
            for (int i = 0; p.stuck && i < 8; ++i) {
                const std::string source = eight + "/" + std::to_string(i) + ".mp4";
                EXPECT_NE(r.err.find(source + ": not converted (cancelled)"), std::string::npos) << r.err;
                EXPECT_FALSE(fs::exists(out + "/" + std::to_string(i) + ".mp3"));
            }
        }
    }
}

} // namespace
