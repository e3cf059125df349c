// What a save keeps of the file it replaces, run by root and by another
// user as the tools are run: owner, group, mode, ACLs and extended
// attributes; and what it refuses to replace at all. The tests that need
// root (CI runs as root) are skipped without it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/terminal.h"
#include "harness/text.h"
#include "harness/tooltexts.h"

namespace {

using harness::Dos;

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

const std::string kFile = Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\nA|B x\n");

// A tool's run that changes kFile, and what it prints and leaves.
struct Change {
    const char *name;
    const char *program;
    std::vector<std::string> args;
    std::string printed, after;
};

const std::vector<Change> kChanges = {
    {"Enmix",
     ENMIX,
     {"-Q", "Gamma"},
     harness::kEnmixBanner,
     Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n\tG\tGamma\n[file=X]\nA|B x\n")},
    {"Unmix",
     UNMIX,
     {"Beta"},
     harness::kUnmixBanner + "Configuration \"Beta\" deleted.\n",
     Dos("[menu]\n\tA\tAlpha\n[file=X]\nA   x\n")},
};

void PrintTo(const Change &change, std::ostream *os) { *os << change.name; }

struct Replacement : testing::TestWithParam<Change> {
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root";
    }
};

struct stat StatOf(const std::string &path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// An attribute's value, or "(none)".
std::string Attribute(const std::string &path, const char *name) {
    char value[4096];
    ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// Runs a command line of the system's tools (setfacl, setfattr, setpriv).
void System(const std::vector<std::string> &argv) {
    harness::Outcome outcome = harness::Run(argv, "", "", {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(outcome.exitCode, 0) << argv[0] << ": " << outcome.errors;
}

void ExpectRun(const Change &change, const harness::ScratchDir &dir, const std::vector<std::string> &prefix = {}) {
    std::vector<std::string> argv = prefix;
    argv.push_back(change.program);
    argv.insert(argv.end(), change.args.begin(), change.args.end());
    harness::Outcome outcome = harness::Run(argv, "", dir.path, {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(outcome.output, change.printed);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), change.after);
}

// Root edits a file of nobody's with an ACL and a user attribute, setuid and
// setgid: it stays nobody's, with all of it.
TEST_P(Replacement, RootKeepsOwnerModeAclAndAttributes) {
    harness::ScratchDir dir;
    const std::string file = dir / "bootmix.cfg";
    harness::WriteBytes(file, kFile);
    ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(chmod(file.c_str(), 07775), 0);
    System({"/usr/bin/setfacl", "-m", "u:daemon:rw", file});
    System({"/usr/bin/setfattr", "-n", "user.origin", "-v", "the office PC", file});
    struct stat before = StatOf(file);
    const std::string acl = Attribute(file, "system.posix_acl_access");
    ASSERT_NE(acl, "(none)");
    ExpectRun(GetParam(), dir);
    struct stat after = StatOf(file);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took its place
    EXPECT_EQ(after.st_uid, Nobody);
    EXPECT_EQ(after.st_gid, NoGroup);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(file, "user.origin"), "the office PC");
}

// A file new in a directory with a default ACL gets what the ACL gives, not
// what the umask would.
TEST(ReplacementOfNoFile, ANewFileTakesTheDirectorysDefaultAcl) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    harness::ScratchDir dir;
    System({"/usr/bin/setfacl", "-d", "-m", "u::rw,g::rw,o::r", dir.path});
    harness::Outcome outcome = harness::Run({ENMIX, "-Q", "Alpha"}, "", dir.path, {});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(StatOf(dir / "bootmix.cfg").st_mode & 07777, 0664u);
    // Without one, the umask shapes it.
    harness::ScratchDir plain;
    mode_t mask = umask(022);
    outcome = harness::Run({ENMIX, "-Q", "Alpha"}, "", plain.path, {});
    umask(mask);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(StatOf(plain / "bootmix.cfg").st_mode & 07777, 0644u);
}

// Another user, in the file's group, edits a group-writable file of root's
// with setuid and setgid: the new file is the user's, and without them.
TEST_P(Replacement, AnotherUserCannotKeepSetuidAndSetgid) {
    harness::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    const std::string file = dir / "bootmix.cfg";
    harness::WriteBytes(file, kFile);
    ASSERT_EQ(chown(file.c_str(), 0, NoGroup), 0);
    ASSERT_EQ(chmod(file.c_str(), 06775), 0);
    ExpectRun(GetParam(), dir, {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    struct stat after = StatOf(file);
    EXPECT_EQ(after.st_uid, Nobody);
    EXPECT_EQ(after.st_gid, NoGroup);
    EXPECT_EQ(after.st_mode & 07777, 0775u);
}

// A file its user may not write is refused before anything is read.
TEST_P(Replacement, AReadOnlyFileIsRefused) {
    harness::ScratchDir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    const std::string file = dir / "bootmix.cfg";
    harness::WriteBytes(file, kFile);
    ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const Change &change = GetParam();
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                     change.program};
    argv.insert(argv.end(), change.args.begin(), change.args.end());
    harness::Outcome outcome = harness::Run(argv, "", dir.path, {});
    const std::string &banner = change.program == std::string(ENMIX) ? harness::kEnmixBanner : harness::kUnmixBanner;
    EXPECT_EQ(outcome.output,
              banner + "Error: configuration file 'bootmix.cfg' is read-only.\n" + harness::kNotChanged);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(harness::ReadBytes(file), kFile);
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
}

// Read-only is the mode: root, who may write any file, is refused a file
// without its owner's write bit all the same.
TEST_P(Replacement, AReadOnlyFileIsRefusedToRootToo) {
    harness::ScratchDir dir;
    const std::string file = dir / "bootmix.cfg";
    harness::WriteBytes(file, kFile);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const Change &change = GetParam();
    std::vector<std::string> argv = {change.program};
    argv.insert(argv.end(), change.args.begin(), change.args.end());
    harness::Outcome outcome = harness::Run(argv, "", dir.path, {});
    const std::string &banner = change.program == std::string(ENMIX) ? harness::kEnmixBanner : harness::kUnmixBanner;
    EXPECT_EQ(outcome.output,
              banner + "Error: configuration file 'bootmix.cfg' is read-only.\n" + harness::kNotChanged);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(harness::ReadBytes(file), kFile);
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
}

// A device or a FIFO named as the file is refused at once, untouched.
TEST_P(Replacement, OnlyARegularFileIsReplaced) {
    harness::ScratchDir dir;
    ASSERT_EQ(mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
    const Change &change = GetParam();
    const std::string &banner = change.program == std::string(ENMIX) ? harness::kEnmixBanner : harness::kUnmixBanner;
    for (const std::string name : {"device", "fifo"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = change.args;
        args.insert(args.begin(), "-C" + name);
        harness::Setup setup{.killAfterMicroseconds = 10000000};  // should it block after all
        harness::Outcome outcome = harness::RunIn(dir, change.program, args, "", {}, setup);
        EXPECT_EQ(outcome.output, banner + "Error: '" + name + "' is not a regular file.\n" + harness::kNotChanged);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.signal, 0);
        struct stat after = StatOf(dir / name);
        EXPECT_TRUE(name == "device" ? S_ISCHR(after.st_mode) : S_ISFIFO(after.st_mode));
    }
}

// Runs a command as the other user.
void AsNobody(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    System(argv);
}

const std::string &BannerOf(const Change &change) {
    return change.program == std::string(ENMIX) ? harness::kEnmixBanner : harness::kUnmixBanner;
}

// In a shared sticky directory the file is another user's: while root's run
// waits at its key, that user puts a link to a file of root's in its place.
// The run saves over nothing: the linked file is untouched, and so is the
// link.
TEST_P(Replacement, ALinkPutInThePlaceOfTheFileChangesNothing) {
    harness::ScratchDir shared, elsewhere;
    ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
    const std::string file = shared / "bootmix.cfg", victim = elsewhere / "passwd";
    const std::string warned = kFile + Dos("[file=Y]\nmalformed\n");
    harness::WriteBytes(file, warned);
    ASSERT_EQ(chown(file.c_str(), Nobody, NoGroup), 0);
    harness::WriteBytes(victim, "root:x:0:0\n");
    const Change &change = GetParam();
    std::vector<std::string> argv = {change.program};
    argv.insert(argv.end(), change.args.begin(), change.args.end());
    harness::Terminal run(argv, shared.path);
    run.ReadUntil(Dos("Press any key to continue or ESC to quit.\n"));
    AsNobody({"/bin/ln", "-sfn", victim, file});
    run.Type("x");
    EXPECT_EQ(run.ReadRest(),
              Dos((change.program == std::string(UNMIX) ? "Configuration \"Beta\" deleted.\n" : "") +
                  std::string("Error: configuration file 'bootmix.cfg' was replaced during the run.\n") +
                  harness::kNotChanged));
    int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(harness::ReadBytes(victim), "root:x:0:0\n");
    EXPECT_TRUE(S_ISLNK(StatOf(file).st_mode));
}

// A link in a shared sticky directory that another user owns is not
// followed, whether it leads to a file or to none, so root neither
// replaces nor makes the file it names.
TEST_P(Replacement, AnotherUsersLinkInASharedDirectoryIsRefused) {
    const Change &change = GetParam();
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        harness::ScratchDir shared, elsewhere;
        ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
        const std::string file = shared / "bootmix.cfg", victim = elsewhere / "victim.cfg";
        if (!dangling) harness::WriteBytes(victim, kFile);
        AsNobody({"/bin/ln", "-s", victim, file});
        // Named, as a dangling link would not be found as the default file.
        std::vector<std::string> args = change.args;
        args.insert(args.begin(), "-Cbootmix.cfg");
        harness::Outcome outcome = harness::RunIn(shared, change.program, args, "", {});
        EXPECT_EQ(outcome.output,
                  BannerOf(change) + "Error: configuration file 'bootmix.cfg' is a link that another user owns.\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(std::filesystem::exists(victim), !dangling);
        if (!dangling) {
            EXPECT_EQ(harness::ReadBytes(victim), kFile);
        }
    }
}

// The user's own link in a shared sticky directory is followed, as the
// kernel's rule has it, and stays a link to the file it names.
TEST_P(Replacement, TheUsersOwnLinkInASharedDirectoryIsFollowed) {
    const Change &change = GetParam();
    harness::ScratchDir shared, elsewhere;
    ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
    const std::string file = shared / "bootmix.cfg", target = elsewhere / "mine.cfg";
    harness::WriteBytes(target, kFile);
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    ExpectRun(change, shared);
    EXPECT_TRUE(S_ISLNK(StatOf(file).st_mode));
    EXPECT_EQ(harness::ReadBytes(target), change.after);
}

INSTANTIATE_TEST_SUITE_P(BothTools, Replacement, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

}  // namespace
