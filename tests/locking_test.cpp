// Runs of the tools at the same time on one file: each waits for the one
// before it and reads what that one wrote, so no change is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/terminal.h"
#include "harness/text.h"
#include "harness/tooltexts.h"

namespace {

using harness::Dos;

const std::string kWaiting = "Waiting for another program to release 'bootmix.cfg'...\n";

// A run started in the background in the directory, its standard output
// going to a file of its own and its input from /dev/null.
struct Background {
    pid_t pid = -1;
    std::string output;
    Background(const std::vector<std::string> &argv, const harness::ScratchDir &dir, const std::string &name)
        : output(dir / ("." + name + ".out")) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
        auto args = harness::Pointers(argv);
        auto env = harness::Pointers(environment);
        EXPECT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // The exit code, -1 after a signal.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The names of the directory's entries that the tools may have left.
std::vector<std::string> Unfinished(const harness::ScratchDir &dir) {
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename().string().starts_with(".bootmix-")) left.push_back(entry.path().filename());
    return left;
}

TEST(Locking, TwentyRunsOfEnmixAtOnceKeepEveryConfiguration) {
    harness::ScratchDir dir;
    const std::string start = Dos("[menu]\n\tZ\tZero\n[file=X]\n\tZ\tREM Z\n");
    harness::WriteBytes(dir / "bootmix.cfg", start);
    std::vector<Background> runs;
    for (int k = 1; k <= 20; ++k) {
        std::string name = "Config " + std::to_string(k);
        runs.emplace_back(std::vector<std::string>{ENMIX, "-Q", name}, dir, "run" + std::to_string(k));
    }
    for (Background &run : runs) {
        EXPECT_EQ(run.Wait(), 0);
        std::string printed = harness::ReadBytes(run.output);
        EXPECT_TRUE(printed == harness::kEnmixBanner || printed == harness::kEnmixBanner + kWaiting) << printed;
    }
    std::string file = harness::ReadBytes(dir / "bootmix.cfg");
    for (int k = 1; k <= 20; ++k) {
        std::string line = "\tConfig " + std::to_string(k) + "\r\n";
        EXPECT_NE(file.find(line), std::string::npos) << "lost: Config " << k;
    }
    EXPECT_EQ(file.size(), start.size() + 20 * std::string("\tX\tConfig 1\r\n").size() + 11);  // 11 two-digit numbers
    EXPECT_EQ(Unfinished(dir), std::vector<std::string>{});
}

TEST(Locking, TwoRunsOfUnmixAtOnceBothDelete) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n\tC\tGamma\n"
                                                     "[file=X]\nA|B|C x\nA a\nB b\n"));
        Background alpha({UNMIX, "Alpha"}, dir, "alpha"), beta({UNMIX, "Beta"}, dir, "beta");
        EXPECT_EQ(alpha.Wait(), 0);
        EXPECT_EQ(beta.Wait(), 0);
        EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), Dos("[menu]\n\tC\tGamma\n[file=X]\nC     x\n"));
    }
}

// Unmix waits at its question while holding the file; Enmix, started then,
// waits for it and adds to what Unmix wrote.
TEST(Locking, ARunAtItsQuestionHoldsTheFile) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\nA|B x\n"));
    harness::Terminal unmix({UNMIX, "Al"}, dir.path);
    unmix.ReadUntil("Delete configuration \"Alpha\"? ");
    harness::Terminal enmix({ENMIX, "-Q", "Zed"}, dir.path);
    EXPECT_EQ(enmix.ReadUntil(Dos(kWaiting)), Dos(harness::kEnmixBanner));
    unmix.Type("y\r");
    int status = unmix.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    status = enmix.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), Dos("[menu]\n\tB\tBeta\n\tZ\tZed\n[file=X]\nB   x\n"));
}

// Bootmix waits for a program that holds the file and says so once on
// standard error (the terminal shows only that); its list follows the
// release.
TEST(Locking, BootmixSaysOnceThatItWaits) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n"));
    int held = open((dir / "bootmix.cfg").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    harness::Terminal bootmix({"/bin/sh", "-c", "exec \"$0\" list >output", BOOTMIX}, dir.path);
    EXPECT_EQ(bootmix.ReadUntil(Dos("Bootmix: waiting for another program to release 'bootmix.cfg'...\n")), "");
    close(held);
    EXPECT_EQ(bootmix.ReadRest(), "");
    int status = bootmix.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "output"), "A\tAlpha\n");
}

// The file is replaced while a run waits for it, as another run saves it,
// and a third run holds the new file: the waiting run waits for that one
// too and reads what it wrote.
TEST(Locking, AFileReplacedWhileARunWaitsIsWaitedForAnew) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tOld\n"));
    int old = open((dir / "bootmix.cfg").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(old, LOCK_EX), 0);
    harness::Terminal enmix({ENMIX, "-Q", "Zed"}, dir.path);
    enmix.ReadUntil(Dos(kWaiting));
    harness::WriteBytes(dir / "replacement", Dos("[menu]\n\tN\tNew\n"));
    int replacement = open((dir / "replacement").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(replacement, LOCK_EX), 0);
    ASSERT_EQ(rename((dir / "replacement").c_str(), (dir / "bootmix.cfg").c_str()), 0);
    close(old);
    // A window for a run that would go on with the old lock to do so.
    usleep(200000);
    const std::string newer = Dos("[menu]\n\tN\tNewer\n");
    ASSERT_EQ(ftruncate(replacement, 0), 0);
    ASSERT_EQ(pwrite(replacement, newer.data(), newer.size(), 0), static_cast<ssize_t>(newer.size()));
    close(replacement);
    int status = enmix.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), Dos("[menu]\n\tN\tNewer\n\tZ\tZed\n"));
}

// Two runs that both find no file: the first makes it while holding its
// directory (it waits to read a line file from a FIFO), and the second
// then adds to it.
TEST(Locking, TwoRunsMakingTheSameNewFile) {
    harness::ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "lines.fifo").c_str(), 0600), 0);
    harness::Terminal first({ENMIX, "-Q", "Alpha", "X=lines.fifo"}, dir.path);
    int lines = open((dir / "lines.fifo").c_str(), O_WRONLY | O_CLOEXEC);  // once the first reads it
    ASSERT_GE(lines, 0);
    harness::Terminal second({ENMIX, "-Q", "Beta"}, dir.path);
    EXPECT_EQ(second.ReadUntil(Dos(kWaiting)), Dos(harness::kEnmixBanner));
    ASSERT_EQ(write(lines, "REM A\r\n", 7), 7);
    close(lines);
    int status = first.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    status = second.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tREM A\n"));
}

}  // namespace
