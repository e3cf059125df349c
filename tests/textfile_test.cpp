// Taking a loaded file's lines piece by piece gives the pieces that fgets
// reads from the file in DOS text mode: the same texts, the same NUL
// reports and the same end-of-file mark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "support/textfile.h"

namespace {

using namespace std::string_literals;

// What a reading gives up to the first piece that holds a NUL, where a
// reader stops: each piece, whether it held the NUL, and, when the reading
// got to the end, the mark.
struct Reading {
    std::vector<std::string> pieces;
    std::vector<bool> nuls;
    bool endMark = false;
    bool operator==(const Reading &) const = default;
};

void PrintTo(const Reading &reading, std::ostream *out) {
    *out << testing::PrintToString(reading.pieces) << " NULs " << testing::PrintToString(reading.nuls) << " mark "
         << reading.endMark;
}

// fgets on a file opened in DOS text mode, a character at a time: pieces
// of at most size - 1 characters, ending after a line feed; a CR right
// before an LF is dropped, also when it ends one piece and the LF begins
// the next; a lone CR is kept; a byte 26 that is the file's last byte is
// the end-of-file mark, not text.
Reading Streamed(const std::string &bytes, int size) {
    bool mark = !bytes.empty() && bytes.back() == '\x1a';
    std::size_t end = mark ? bytes.size() - 1 : bytes.size(), at = 0;
    Reading reading;
    while (at < end) {
        std::string piece;
        while (piece.size() < static_cast<std::size_t>(size - 1) && at < end) {
            char c = bytes[at++];
            if (c == '\r' && at < end && bytes[at] == '\n') c = bytes[at++];
            piece += c;
            if (c == '\n') break;
        }
        bool nul = piece.find('\0') != std::string::npos;
        reading.pieces.push_back(nul ? "NUL"s : piece);
        reading.nuls.push_back(nul);
        if (nul) return reading;
    }
    reading.endMark = mark;
    return reading;
}

Reading Loaded(const std::string &path, int size) {
    TextReader file;
    Failure failure;
    EXPECT_TRUE(TextOpen(&file, path.c_str(), &failure));
    EXPECT_TRUE(TextLoad(&file, &failure));
    Reading reading;
    TextPiece piece{};
    const char *expected = file.next;  // each piece starts where the one before ended
    while (TextTakeLine(&file, static_cast<std::size_t>(size), &piece)) {
        std::string taken(piece.text, piece.length);
        if (piece.terminated) {
            EXPECT_EQ(piece.text[piece.length], '\0');
        }
        EXPECT_TRUE(piece.text >= expected);
        expected = piece.text + piece.length;
        reading.pieces.push_back(piece.nul ? "NUL"s : taken);
        reading.nuls.push_back(piece.nul);
        if (piece.nul) break;
    }
    reading.endMark = file.endMark && !piece.nul;
    return reading;
}

class TextLoadTest : public testing::Test {
protected:
    harness::ScratchDir dir;
    std::string path = dir / "text.cfg";

    void ExpectSamePieces(const std::string &bytes, int size) {
        harness::WriteBytes(path, bytes);
        EXPECT_EQ(Loaded(path, size), Streamed(bytes, size));
    }
};

TEST_F(TextLoadTest, TakesThePiecesThatFgetsReads) {
    const std::string cases[] = {
        "",
        "a",
        "a\r",
        "a\r\n",
        "a\n",
        "\r\n\r\n\n",
        "a\rb\r\r\n",
        std::string(254, 'x') + "\r\n" + std::string(255, 'y') + "\r\n" + std::string(256, 'z') + "\n",
        std::string(300, 'x'),
        std::string(255, 'x') + "\r",
        "x\x1a",
        "x\x1a\x1a",
        "\x1a",
        "a\r\x1a",
        "a\x1a\r\n",
        "a\0b\r\nc"s,
        "a\r\n\0"s,
    };
    for (const std::string &bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        ExpectSamePieces(bytes, 256);
    }
}

// Random texts of the bytes that text mode reads differently, in pieces of
// every small size.
TEST_F(TextLoadTest, AgreesOnRandomTexts) {
    std::mt19937 random(20261220);
    const char alphabet[] = {'a', ' ', '\r', '\n', '\x1a', '\0'};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 200, ' ');
        for (char &c : bytes) c = alphabet[random() % (round % 2 == 0 ? 5 : 6)];
        int size = 2 + static_cast<int>(random() % 12);
        SCOPED_TRACE(testing::PrintToString(bytes) + " in pieces of " + std::to_string(size - 1));
        ExpectSamePieces(bytes, size);
        if (HasFailure()) return;
    }
}

// A file whose size is not known beforehand is read to its end.

TEST_F(TextLoadTest, ReadsWhatAFifoGives) {
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string text(100000, 'x');
    text += "\r\nlast";
    pid_t writer = fork();
    if (writer == 0) {
        harness::WriteBytes(fifo, text);
        _exit(0);
    }
    TextReader file;
    Failure failure;
    ASSERT_TRUE(TextOpen(&file, fifo.c_str(), &failure));
    ASSERT_TRUE(TextLoad(&file, &failure));
    EXPECT_EQ(std::string(file.next, file.end), text);
    waitpid(writer, nullptr, 0);
}

// The names in the directory that are new files not yet in place.
std::vector<std::string> NewFiles(const harness::ScratchDir &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename().string().starts_with(".bootmix-")) names.push_back(entry.path().filename());
    return names;
}

// Several new files may wait at once (a drive is written whole before any
// file takes its place): a signal that ends the program removes every one
// of them, and one put in place or given up leaves the others guarded.
TEST(TextWriterTest, ASignalRemovesEveryNewFileNotInPlace) {
    harness::ScratchDir dir;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        TextWriter first, second, third, fourth;
        Failure failure;
        bool made = TextCreate(&first, (dir / "A.SYS").c_str(), &failure) &&
                    TextCreate(&second, (dir / "B.SYS").c_str(), &failure) &&
                    TextCreate(&third, (dir / "C.SYS").c_str(), &failure) &&
                    TextCreate(&fourth, (dir / "D.SYS").c_str(), &failure);
        TextPuts("REM\n", &second);
        bool done = made && TextFinish(&first, &failure) && TextCommit(&second, &failure);
        TextClose(&third);
        if (done && NewFiles(dir).size() == 2) std::raise(SIGTERM);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not get as far as the signal";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(NewFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(harness::ReadBytes(dir / "B.SYS"), "REM\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "A.SYS"));
}

}  // namespace
