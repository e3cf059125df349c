/*
 * Lets a test work on real files and processes: it makes and removes scratch directories, reads
 * and writes bytes, catches what a call prints, and runs programs. ReadDocument and WriteDocument
 * send the tools' routines through CaptureOutput, so a test gets the result together with the
 * printed words. Run forks a child joined to it by three pipes, PrepareChild sets the child's
 * limits, Exchange moves the bytes until both outputs close, and only then is the child waited
 * for. A pipe that cannot be made, or a file that cannot be read or written, is added as a test
 * failure that does not stop the caller.
 */
#include "harness/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "cmdline/toolvoice.h"
#include "config/document.h"

namespace harness {

ScratchDir::ScratchDir(bool inMemory) {
    std::filesystem::path parent = std::filesystem::temp_directory_path();
    if (inMemory && access("/dev/shm", W_OK) == 0) parent = "/dev/shm";
    std::string pattern = (parent / "bootmix-test-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in place, so pattern holds the real path
    // afterwards.
    char *made = mkdtemp(pattern.data());
    if (made == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
    path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken rights off the directory, and without write and search rights its
    // entries could not be removed. Errors go to ignored, as a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // The failure does not return from here: the caller goes on with an empty string.
    if (!in) ADD_FAILURE() << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool Exists(const std::string &path) {
    struct stat info;
    // lstat looks at the name itself, so a symbolic link whose target is gone still exists.
    return lstat(path.c_str(), &info) == 0;
}

namespace {

template <typename Call>
Printed Catch(Call call) {
    int result = 0;
    std::string output = CaptureOutput([&] { result = call(); });
    return {result, output};
}

}  // namespace

std::string CaptureOutput(const std::function<void()> &call) {
    std::string caught;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return caught;
    }
    // Text printed before the call has to leave the buffer now, or it would land in the pipe and
    // count as the call's.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    // From here standard output is this process's only write end. Were this one left open, the
    // reader would never see the end and join would hang.
    close(ends[1]);
    // The pipe is emptied while the call runs, so that a long output never
    // blocks it.
    std::thread reader([&] {
        char chunk[65536];
        for (ssize_t count; (count = read(ends[0], chunk, sizeof chunk)) > 0;)
            caught.append(chunk, static_cast<std::size_t>(count));
    });
    call();
    // The tail of the output is still buffered; it must go into the pipe before standard output is
    // put back.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);  // the pipe's last writer goes: the reader sees its end
    close(saved);
    reader.join();
    close(ends[0]);
    return caught;
}

void DocumentTest::Read(const std::string &bytes) {
    WriteBytes(path, bytes);
    // ASSERT_EQ leaves only this method; the test's own body goes on after it.
    ASSERT_EQ(ReadDocument(path).result, 0);
}

int ReadAsTheTools(const char *path) {
    ReaderReport report = {SayWarning, const_cast<char *>(path)};
    HeldFile held;
    Failure failure;
    // A file that could not be opened still goes to ReadConfigFile, whose result then counts. Any
    // other failure of OpenHeldFile gives 1 without reading.
    int result = OpenHeldFile(path, &held, &failure) || failure.what == Failed::Open
                     ? ReadConfigFile(&held, &report, &failure)
                     : 1;
    if (result != 0) SayFailure(failure, path);
    return result;
}

int WriteAsTheTools(const char *path) {
    HeldFile held;
    Failure failure;
    int result = OpenHeldFile(path, &held, &failure) || failure.what == Failed::Open ? WriteConfigFile(&held, &failure)
                                                                                     : 1;
    if (result != 0) SayFailure(failure, path);
    return result;
}

Printed ReadDocument(const std::string &path) {
    return Catch([&] { return ReadAsTheTools(path.c_str()); });
}

Printed WriteDocument(const std::string &path) {
    return Catch([&] { return WriteAsTheTools(path.c_str()); });
}

namespace {

// Sets a limit of the child, unless it is -1.
void Limit(int resource, long value) {
    if (value < 0) return;
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its limit again.
    struct rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (setrlimit(resource, &limit) != 0) _exit(127);
}

// Makes the child what the setup asks for, just before it starts the program.
void PrepareChild(const Setup &setup) {
    Limit(RLIMIT_FSIZE, setup.fileSizeLimit);
    Limit(RLIMIT_AS, setup.addressSpaceLimit);
    if (setup.ignoreFileSizeSignal) signal(SIGXFSZ, SIG_IGN);  // stays ignored across execve
    // Run has already put the pipe on descriptor 0, so this must come after that dup2.
    if (setup.inputClosed) close(0);
}

// How long ppoll may wait before the child is to be killed: null for no
// limit, zero once it is due (and then it has been killed).
const struct timespec *UntilKill(pid_t child, int signal, std::chrono::steady_clock::time_point due, bool *killed,
                                 struct timespec *wait) {
    // killed is also true from the start when no kill is asked for, so ppoll then waits without a
    // limit. Otherwise the time left is split for timespec: 1500000000 ns become 1 s and 500000000
    // ns.
    if (*killed) return nullptr;
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(due - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
        kill(child, signal);
        *killed = true;
        left = 0;
    }
    *wait = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    return wait;
}

// Feeds input to the child and collects its two outputs until both close;
// kills the child when the setup asks for it.
void Exchange(int in, int out, int err, const std::string &input, pid_t child, const Setup &setup, Outcome *outcome) {
    std::size_t written = 0;
    // With nothing to send, the child must see the end of its input at once. The -1 marks an end
    // as closed, here and below.
    if (input.empty()) close(in), in = -1;
    bool killed = setup.killAfterMicroseconds < 0;
    auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(setup.killAfterMicroseconds);
    while (out >= 0 || err >= 0) {
        // ppoll passes over a negative descriptor and leaves its revents 0, so closed ends need no
        // special case.
        struct pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
        struct timespec wait;
        if (ppoll(fds, 3, UntilKill(child, setup.killSignal, due, &killed, &wait), nullptr) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll failed";
            return;
        }
        std::string *targets[] = {&outcome->output, &outcome->errors};
        int *ends[] = {&out, &err};
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up too: the read then gives what is left, or 0,
            // which closes the end. One read for each round cannot block, as ppoll has just
            // reported the end.
            if (fds[i].revents == 0) continue;
            char chunk[65536];
            ssize_t count = read(*ends[i], chunk, sizeof chunk);
            if (count > 0)
                targets[i]->append(chunk, static_cast<std::size_t>(count));
            else
                close(*ends[i]), *ends[i] = -1;
        }
        if (in >= 0 && fds[2].revents != 0) {
            ssize_t count = write(in, input.data() + written, input.size() - written);
            if (count > 0) written += static_cast<std::size_t>(count);
            // A failed write means the program no longer reads, which is no error here. Closing
            // after the last byte gives it its end of file.
            if (count <= 0 || written == input.size()) close(in), in = -1;
        }
    }
    if (in >= 0) close(in);
}

}  // namespace

std::vector<char *> Pointers(const std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (const std::string &text : texts) pointers.push_back(const_cast<char *>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

Outcome Run(const std::vector<std::string> &argv, const std::string &input, const std::string &workdir,
            const std::vector<std::string> &environment, const Setup &setup) {
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the program, which gets only the copies on
    // 0, 1 and 2. With the write end of its own input still open, it would never see that input
    // end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {-1, 0, "", ""};
    }
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Status 127 stands for each step that fails before the program starts, here, in the
        // limits or in execve. A relative argv[0] is looked up from workdir, as the change comes
        // first.
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
        PrepareChild(setup);
        auto args = Pointers(argv);
        auto env = Pointers(environment);
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Writing to a program that has closed its input must give an error to Exchange and not end
    // the test process. The setting stays after Run returns.
    signal(SIGPIPE, SIG_IGN);
    Outcome outcome{-1, 0, "", ""};
    Exchange(in[1], out[0], err[0], input, child, setup, &outcome);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

bool SetImmutable(const std::string &path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first so that the others are written back unchanged; if that fails,
    // nothing is written.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

std::map<std::string, std::string> Tree(const std::string &top) {
    std::map<std::string, std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(top)) {
        std::string name = std::filesystem::relative(entry.path(), top).string();
        // Links are asked for first, because is_directory follows them and would take a link to a
        // folder for the folder.
        if (entry.is_symlink())
            found[name + " -> " + std::filesystem::read_symlink(entry.path()).string()] = "";
        else if (entry.is_directory())
            found[name + "/"] = "";
        else
            found[name] = ReadBytes(entry.path().string());
    }
    return found;
}

std::string FindProgram(const std::string &name) {
    std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The system directories come after PATH, so a program found along PATH wins.
    dirs += ":/usr/sbin:/sbin:/usr/bin:/bin:/usr/games";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    }
    return "";
}

}  // namespace harness
