// The boot models of harness/dosboot.h on small files that show each rule
// the import's tests lean on, and the random menus of harness/menugen.h:
// every one boots in the models, and together they use every feature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/dosboot.h"
#include "harness/menugen.h"

namespace {

using dosboot::Lines;
using dosboot::Shell;

// Submenus stand for their items, in place; items of missing blocks are
// not shown; every [COMMON] runs in its place and INCLUDE nests.
TEST(DosbootMsdos6, SubmenusIncludesAndSeveralCommonBlocks) {
    // The list packs one case per rule: GONE has no block, [MORE] and [DEEPER] nest menus,
    // SUBMENU=NO names no block, and [COMMON] stands three times. Names differ in case on purpose
    // (A and [a], More and [MORE], inc and [INC]), so matching must ignore case.
    const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config({"FILES=10",
                                                                  "[MENU]",
                                                                  "MENUITEM=A,Alpha",
                                                                  "menuitem  gone,Not shown",
                                                                  "SUBMENU=More, More",
                                                                  "MENUITEM=D",
                                                                  "[COMMON]",
                                                                  "C1",
                                                                  "[a]",
                                                                  "A1",
                                                                  "include=inc",
                                                                  "[MORE]",
                                                                  "MENUITEM=B",
                                                                  "SUBMENU=DEEPER",
                                                                  "MENUDEFAULT=B,5",
                                                                  "[COMMON]",
                                                                  "C2",
                                                                  "[B]",
                                                                  "INCLUDE = a",
                                                                  "[DEEPER]",
                                                                  "MENUITEM=C,Cc",
                                                                  "SUBMENU=NO",
                                                                  "[C]",
                                                                  "[D]",
                                                                  "D1",
                                                                  "[INC]",
                                                                  "I1",
                                                                  "[COMMON]",
                                                                  "C3"});
    // The checks below index menu.items, so a failed read has to stop the test here.
    ASSERT_EQ(menu.error, "");
    // B comes from [MORE] and C from [DEEPER], both ahead of D, because SUBMENU=More stands before
    // MENUITEM=D. An item without a text shows its block name, as B and D do.
    EXPECT_EQ(menu.items, (std::vector<dosboot::Msdos6Item>{{"A", "Alpha"}, {"B", "B"}, {"C", "Cc"}, {"D", "D"}}));
    struct Case {
        std::size_t item;
        Lines run;
    };
    // Lines run in file order, not in the order of the menu. For item 1 the block [B] stands after
    // the second [COMMON], so C1 and C2 come first, then INCLUDE = a brings A1 and, nested, I1,
    // and C3 closes. [C] is empty, so item 2 gets only the shared lines. FILES=10, before the
    // first block, runs for each item.
    const Case cases[] = {
        {0, {"FILES=10", "C1", "A1", "I1", "C2", "C3"}},
        {1, {"FILES=10", "C1", "C2", "A1", "I1", "C3"}},
        {2, {"FILES=10", "C1", "C2", "C3"}},
        {3, {"FILES=10", "C1", "C2", "D1", "C3"}},
    };
    for (const Case &c : cases) {
        const dosboot::Boot boot = dosboot::BootMsdos6(menu, c.item);
        EXPECT_EQ(boot.error, "") << c.item;
        EXPECT_EQ(boot.run, c.run) << c.item;
        EXPECT_EQ(boot.config, menu.items[c.item].block);
    }
    // Without a menu (and without blocks) every line runs, CONFIG unset.
    const dosboot::Msdos6Config plain = dosboot::ReadMsdos6Config({"FILES=10", "; x"});
    ASSERT_EQ(plain.error, "");
    // The item number has nothing to select here, and 0 is what a caller passes when there is no
    // menu. The line "; x" stays in run just as it is written.
    EXPECT_EQ(dosboot::BootMsdos6(plain, 0).run, (Lines{"FILES=10", "; x"}));
    EXPECT_EQ(dosboot::BootMsdos6(plain, 0).config, "");
}

// What MS-DOS 6 does not document, or refuses, the model calls an error.
TEST(DosbootMsdos6, WhatItDoesNotKnowIsAnError) {
    struct Case {
        Lines config;
        // Each case fills exactly one of the two. The shape of the menu is judged while reading,
        // but an INCLUDE is followed only when a choice boots, so its errors appear there.
        std::string readError, bootError;
    };
    // Messages quote the offending line as written. In the second case A includes B, B includes c,
    // and c's INCLUDE=b closes the circle, so that line is named. [S] exists in the fourth case
    // but is a menu block, which INCLUDE cannot run. MENUDEFAULT=B fails although [B] exists,
    // because no item offers it. Ten items are one more than the nine allowed.
    const Case cases[] = {
        {{"[MENU]", "MENUITEM=A", "[A]", "INCLUDE=A"}, "", "a block included within itself: INCLUDE=A"},
        {{"[MENU]", "MENUITEM=A", "[A]", "INCLUDE=B", "[B]", "include c", "[C]", "INCLUDE=b"},
         "",
         "a block included within itself: INCLUDE=b"},
        {{"[MENU]", "MENUITEM=A", "[A]", "INCLUDE=X"}, "", "INCLUDE names no block to run: INCLUDE=X"},
        {{"[MENU]", "MENUITEM=A", "SUBMENU=S", "[A]", "[S]", "MENUITEM=A", "[COMMON]", "INCLUDE=S"},
         "",
         "INCLUDE names no block to run: INCLUDE=S"},
        {{"[MENU]", "SUBMENU=S", "[S]", "SUBMENU=S"}, "[S]: a submenu within itself: SUBMENU=S", ""},
        {{"[MENU]", "SUBMENU=S", "[S]", "MENUITEM=X"}, "[MENU]: a submenu that offers no choice: SUBMENU=S", ""},
        {{"[MENU]", "MENUITEM=X"}, "no menu item to choose", ""},
        {{"FILES=1", "[A]"}, "blocks without a [MENU] block", ""},
        {{"[MENU]", "MENUITEM=A", "INCLUDE=A", "[A]"},
         "[MENU]: a line the model does not know in a menu block: INCLUDE=A",
         ""},
        {{"[MENU]", "MENUITEM=A", "MENUDEFAULT=B", "[A]", "[B]"}, "[MENU]: MENUDEFAULT names no menu item: B", ""},
        {{"[MENU]", "MENUITEM=A", "[A]", "[a]"}, "two blocks [a]", ""},
        {{"[MENU]", "MENUITEM=A", "[A]", " [B"}, "line 4: a block header the model does not know:  [B", ""},
        {{"[MENU]",     "MENUITEM=1", "MENUITEM=2", "MENUITEM=3",  "MENUITEM=4", "MENUITEM=5", "MENUITEM=6",
          "MENUITEM=7", "MENUITEM=8", "MENUITEM=9", "MENUITEM=10", "[1]",        "[2]",        "[3]",
          "[4]",        "[5]",        "[6]",        "[7]",         "[8]",        "[9]",        "[10]"},
         "[MENU]: more than 9 items shown",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config.back());
        const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(c.config);
        EXPECT_EQ(menu.error, c.readError);
        // A config refused by the reader is not booted; a config that reads well must fail in both
        // checks below.
        if (c.readError.empty()) {
            EXPECT_EQ(dosboot::BootMsdos6(menu, 0).error, c.bootError);
            // A boot that fails hands back no lines to run, so run can't be taken for a short but
            // valid boot.
            EXPECT_EQ(dosboot::BootMsdos6(menu, 0).run, Lines{});
        }
    }
}

// The kernel's prefix grammar: [digits?] [blanks] [!] [blanks] directive.
TEST(DosbootFreedos, PrefixGrammarOfTheKernel) {
    // Only digits directly followed by '?' make a prefix. "13?" limits its line to choices 1 and
    // 3; "1 ?" has a blank before the '?', and that line runs for no choice; "12DEVICE" has no '?'
    // and runs for all three with its digits kept. In "DEVICE?=" the '?' belongs to the directive.
    const dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(
        {"MENU 1 - One", "  13?DEVICE=A.SYS", "1 ?DEVICE=SKIPPED.SYS", "12DEVICE=EVERY.SYS", "3?!FILES=30",
         "2? ! BUFFERS=9", "2?MENU Two", "3?MENUDEFAULT=3,5", "MENUCOLOR=7,0", "DEVICE?=ASK.SYS", "!LASTDRIVE=Z"});
    ASSERT_EQ(menu.error, "");
    EXPECT_EQ(menu.menu, (Lines{"1 - One", "Two"}));
    // The digits are gathered from all prefixes and sorted: 1 and 3 come from "13?", 2 from "2?".
    EXPECT_EQ(menu.offered, "123");
    EXPECT_TRUE(menu.menuColor);
    EXPECT_EQ(menu.menuDefault, (dosboot::MenuDefault{"3", 5}));
    // Menu directives go into the fields checked above and never show up in run. Only the prefix
    // up to its '?' is cut off, so choice 2 keeps the blanks in " ! BUFFERS=9" and choice 3 the
    // '!' of "!FILES=30".
    EXPECT_EQ(dosboot::BootFreedos(menu, '1').run,
              (Lines{"DEVICE=A.SYS", "12DEVICE=EVERY.SYS", "DEVICE?=ASK.SYS", "!LASTDRIVE=Z"}));
    EXPECT_EQ(dosboot::BootFreedos(menu, '2').run,
              (Lines{"12DEVICE=EVERY.SYS", " ! BUFFERS=9", "DEVICE?=ASK.SYS", "!LASTDRIVE=Z"}));
    EXPECT_EQ(dosboot::BootFreedos(menu, '3').run,
              (Lines{"DEVICE=A.SYS", "12DEVICE=EVERY.SYS", "!FILES=30", "DEVICE?=ASK.SYS", "!LASTDRIVE=Z"}));
    // MENUCOLOR: 0 is offered only when a prefix names it.
    EXPECT_EQ(dosboot::BootFreedos(menu, '0').error, "choice 0 is not offered");
    // Without MENUCOLOR choice 0 boots although no prefix names it, and it gets just the lines
    // without a prefix. CONFIG is then "0", not unset.
    EXPECT_EQ(dosboot::BootFreedos(dosboot::ReadFreedosConfig({"1?X", "Y"}), '0').run, (Lines{"Y"}));
    EXPECT_EQ(dosboot::BootFreedos(dosboot::ReadFreedosConfig({"1?X", "Y"}), '0').config, "0");
    // No prefix: no menu, every line, CONFIG unset.
    const dosboot::FreedosConfig plain = dosboot::ReadFreedosConfig({"12DEVICE=A.SYS", "1 ?X", "FILES=9"});
    ASSERT_EQ(plain.error, "");
    // '\0' stands for booting without a choice. "1 ?X" is no valid prefix, so it offers no digit
    // and makes no menu, yet its line does not run either.
    EXPECT_EQ(dosboot::BootFreedos(plain, '\0').run, (Lines{"12DEVICE=A.SYS", "FILES=9"}));
    EXPECT_EQ(dosboot::BootFreedos(plain, '\0').config, "");
    EXPECT_EQ(dosboot::BootFreedos(plain, '1').error, "choice 1 is not offered");
    // The reader refuses this line itself, so the error is there before any choice is booted.
    EXPECT_EQ(dosboot::ReadFreedosConfig({"1?SWITCHES=/N"}).error, "line 1: SWITCHES under a prefix: 1?SWITCHES=/N");
    // The prefix of a menu directive offers its digits as any prefix does.
    EXPECT_EQ(dosboot::ReadFreedosConfig({"4?MENU Four", "1?X"}).offered, "14");
    EXPECT_EQ(dosboot::ReadFreedosConfig({"MENUITEM=A"}).error,
              "line 1: a MENU directive the model does not know: MENUITEM=A");
}

// The two shells read labels and IF apart; each first line stands before
// "ECHO passed", the label line, "ECHO end", with CONFIG=a b.
TEST(DosbootBatch, CommandComAndFreecomReadLabelsAndQuotesApart) {
    // The script is first, "ECHO passed", label, "ECHO end". Whether "ECHO passed" ran therefore
    // tells a jump from a fall-through.
    struct Case {
        std::string first, label;
        Lines commandCom, freecom;  // what ran; {"?"}: the model gives up
    };
    // An empty list is a real result, distinct from unknown: the GOTO found no label and the batch
    // ended before any command ran. The "?" is only a marker, which none of these scripts can
    // execute.
    const Lines jumped = {"ECHO end"}, passed = {"ECHO passed", "ECHO end"}, unknown = {"?"};
    // COMMAND.COM compares eight characters, so LONGLABEL2 finds LONGLABEL1 through LONGLABE, and
    // it skips the blank in ": T"; FreeCOM does neither. With CONFIG=a b the quoted text holds a
    // blank, which the COMMAND.COM model gives up on while FreeCOM compares it whole and by case,
    // so "A B" is not equal. An unclosed quote or IF /I is unknown to both.
    const Case cases[] = {
        {"GOTO LONGLABEL2", ":LONGLABEL1", jumped, {}},  // FreeCOM: not found
        {"GOTO longlabel1", ":LongLabel1", jumped, jumped},
        {"GOTO T", ": T", jumped, {}},
        {"GOTO T", "  :T here", jumped, jumped},
        {"GOTO :T", ":T", jumped, jumped},
        {"IF \"%CONFIG%\"==\"a b\" GOTO T", ":T", unknown, jumped},
        {"IF \"%CONFIG%\" == \"a b\" GOTO T", ":T", unknown, jumped},
        {"IF \"%CONFIG%\"==\"A B\" GOTO T", ":T", unknown, passed},
        {"IF \"%CONFIG%\"==\"a b GOTO T", ":T", unknown, unknown},
        {"IF /I \"%CONFIG%\"==\"A B\" GOTO T", ":T", unknown, unknown},
        {"IF \"x\"==\"x\" GOTO T", ":T", jumped, jumped},
        {"GOTO T\"", ":T\"", jumped, unknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first + " / " + c.label);
        for (Shell shell : {Shell::CommandCom, Shell::FreeCom}) {
            const dosboot::BatchRun run = dosboot::RunBatch({c.first, "ECHO passed", c.label, "ECHO end"},
                                                            {{"CONFIG", "a b"}}, shell);
            const Lines &expected = shell == Shell::CommandCom ? c.commandCom : c.freecom;
            // Where the model gives up, only the presence of an error counts; what had run by then
            // is not checked.
            if (expected == unknown) {
                EXPECT_NE(run.error, "") << (shell == Shell::CommandCom ? "COMMAND.COM" : "FreeCOM");
            } else {
                EXPECT_EQ(run.error, "");
                EXPECT_EQ(run.executed, expected) << (shell == Shell::CommandCom ? "COMMAND.COM" : "FreeCOM");
                // A missing label is an ordinary end of the batch, reported in ended and not in
                // error. Only the cases that expect no commands end this way.
                EXPECT_EQ(run.ended, expected.empty() ? "Label not found" : "");
            }
        }
    }
    // FreeCOM's label is the first word after the colon at full length, here ten characters. A
    // blank right after the colon leaves an empty name, which is why GOTO T does not find ": T"
    // above.
    EXPECT_EQ(dosboot::LabelOf(":LONGLABEL1 x", Shell::FreeCom), "LONGLABEL1");
    EXPECT_EQ(dosboot::LabelOf(": T", Shell::FreeCom), "");
    // COMMAND.COM ends a line at a CR: a CR inside a line is not known.
    EXPECT_EQ(dosboot::RunBatch({"GOTO T", ":T\rX"}, {}).error, "a CR, VT or FF in a line");
}

// The runtime answers IF EXIST and ERRORLEVEL: a program leaves the levels
// of its runs in turn, a loop back waits on them; executed holds the
// commands after their IFs, without '@'.
TEST(DosbootBatch, RuntimeDecidesExistAndErrorlevel) {
    // With the levels set below, PROG1 first leaves 2: "ECHO high" runs, and since ERRORLEVEL 1
    // means 1 or more, the batch loops. The second run leaves 1, which skips "ECHO high" but loops
    // again. The third leaves 0, so NOT ERRORLEVEL 1 holds and the inner IF decides. FOR then
    // yields one command for P and one for Q.
    const Lines batch = {"@IF EXIST c:\\f1.flg ECHO one",
                         "IF EXIST C:\\F2.FLG ECHO two",
                         ":AGAIN",
                         "PROG1 x",
                         "IF ERRORLEVEL 2 ECHO high",
                         "IF ERRORLEVEL 1 GOTO AGAIN",
                         "IF NOT ERRORLEVEL 1 IF \"%CONFIG%\"==\"A\" @ECHO done %CONFIG%",
                         "FOR %%V IN (P Q) DO ECHO %%V"};
    dosboot::Runtime runtime;
    // The batch asks for c:\f1.flg in small letters, so file names must match in any case.
    runtime.existing = {"C:\\F1.FLG"};
    // Two levels serve three runs: once the list is used up, a run leaves 0. This is what lets the
    // loop back to AGAIN end.
    runtime.levels["PROG1"] = {2, 1};
    const dosboot::BatchRun run = dosboot::RunBatch(batch, {{"CONFIG", "A"}}, Shell::CommandCom, runtime);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.executed,
              (Lines{"ECHO one", "PROG1 x", "ECHO high", "PROG1 x", "PROG1 x", "ECHO done A", "ECHO P", "ECHO Q"}));
    // Without a runtime: no file, ERRORLEVEL 0.
    EXPECT_EQ(dosboot::RunBatch(batch, {{"CONFIG", "B"}}).executed, (Lines{"PROG1 x", "ECHO P", "ECHO Q"}));
}

// Every random menu boots in the models, each choice and its batch run
// over a few runtimes, for both dialects; and across the seeds the files
// use every feature the generator promises.
TEST(DosbootMenugen, RandomMenusBootAndUseEveryFeature) {
    std::map<std::string, int> seen;
    // Adding 0 matters: it enters the feature in the map even when it is absent. Without that, a
    // feature no seed produced would have no entry, and the loop at the end would pass over it.
    auto note = [&seen](bool present, const std::string &what) { seen[what] += present ? 1 : 0; };
    for (menugen::Dialect dialect : {menugen::Dialect::Msdos6, menugen::Dialect::Freedos}) {
        const bool msdos6 = dialect == menugen::Dialect::Msdos6;
        for (unsigned seed = 1; seed <= 400; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (msdos6 ? " msdos6" : " freedos"));
            // The option is on for each fourth seed, so 100 of the 400 seeds in each dialect use
            // it.
            const menugen::MenuPair pair = menugen::MakeMenuPair(seed, dialect, {seed % 4 == 0});
            std::vector<dosboot::Boot> boots;
            if (msdos6) {
                const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(pair.config);
                ASSERT_EQ(menu.error, "");
                // A config without a menu has no items but still boots once, as item 0; hence the
                // lower bound of 1.
                for (std::size_t i = 0; i < std::max<std::size_t>(menu.items.size(), 1); ++i)
                    boots.push_back(dosboot::BootMsdos6(menu, i));
            } else {
                const dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(pair.config);
                ASSERT_EQ(menu.error, "");
                // The same case for FreeDOS: no digit offered means one boot with '\0' in place of
                // a choice.
                if (menu.offered.empty()) boots.push_back(dosboot::BootFreedos(menu, '\0'));
                for (char digit : menu.offered) boots.push_back(dosboot::BootFreedos(menu, digit));
            }
            for (const dosboot::Boot &boot : boots) {
                ASSERT_EQ(boot.error, "");
                std::map<std::string, std::string> environment;
                // An empty config means that no choice was made, and CONFIG then stays out of the
                // environment instead of being set to an empty text.
                if (!boot.config.empty()) environment["CONFIG"] = boot.config;
                // Seeds for the runtimes do not overlap between menus: seed 1 takes 7 to 10, seed
                // 2 takes 14 to 17. The step of 7 must stay at least as large as the number of
                // worlds.
                for (unsigned world = 0; world < 4; ++world) {
                    const dosboot::BatchRun run = dosboot::RunBatch(pair.autoexec, environment,
                                                                    msdos6 ? Shell::CommandCom : Shell::FreeCom,
                                                                    menugen::MakeRuntime(pair, seed * 7 + world));
                    ASSERT_EQ(run.error, "") << menugen::DosBytes(pair.autoexec);
                    // Ending at a missing label is a legal outcome for a random batch, so it is
                    // counted as a feature and not failed.
                    note(run.ended != "", "a run that ends at a missing label");
                }
            }
            const std::string config = menugen::DosBytes(pair.config), autoexec = menugen::DosBytes(pair.autoexec);
            // The search minds case, so features that the generator may write in either case are
            // looked up in both spellings.
            auto has = [](const std::string &text, const std::string &part) {
                return text.find(part) != std::string::npos;
            };
            if (msdos6) {
                note(has(config, "SUBMENU") || has(config, "submenu"), "SUBMENU");
                note(has(config, "INCLUDE") || has(config, "include"), "INCLUDE");
                // The first and last places differ only if the header occurs at least twice; if it
                // is absent, both searches give npos and the feature is not noted.
                note(config.find("[COMMON]") != config.rfind("[COMMON]"), "several [COMMON]");
                note(config.find('[') > 0, "lines before the first block");
            } else {
                note(has(config, "?"), "digit prefixes");
                // The blank before '?' spoils the prefix, as in "1 ?DEVICE=SKIPPED.SYS" of the
                // grammar test.
                note(has(config, " ?DEVICE"), "a line run for no choice");
            }
            // The line end right after the variable tells GOTO %CONFIG% from the IF form, where a
            // quote follows.
            note(has(autoexec, "%CONFIG%\r\n") || has(autoexec, "%config%\r\n"), "GOTO %CONFIG%");
            note(has(autoexec, "\"%CONFIG%\"==") || has(autoexec, "\"%config%\" =="), "IF \"%CONFIG%\"==");
            note(has(autoexec, "ERRORLEVEL 1 GOTO LOOP"), "a backward jump");
            note(has(autoexec, "EXIST C:\\F"), "IF EXIST");
            note(has(autoexec, ":U"), "a label no choice uses");
            note(pair.config.size() > 0 && boots.size() > 1, "a menu of several choices");
        }
    }
    // Counts are summed over both dialects and all seeds, so one menu with the feature is enough,
    // and a failure prints the feature's name. A new note() is covered here without further
    // change.
    for (const auto &[what, count] : seen) EXPECT_GT(count, 0) << what;
}

}  // namespace
