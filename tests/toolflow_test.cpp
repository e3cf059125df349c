// The start that both tools share, run end to end against each of them: the
// banner, the help listing and the parser's refusals, and the choice of the
// configuration file (-C first, else CFGFILE, else "bootmix.cfg" in the
// current directory or along PATH). A row states the situation once; each
// tool's descriptor derives what that tool prints, returns and leaves behind.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/scenario.h"
#include "harness/tooltexts.h"

namespace {

using harness::Case;
using harness::Dos;
using harness::Failure;
using harness::File;
using harness::Files;
using harness::Repeat;

// Among a row's files, a tool's own configuration file.
const std::string kCfg = "{cfg}";

// How the start of a run ends.
struct Ending {
    enum Kind { Help, Refused, Unknown, Version, Stopped, Chosen, NotFound } kind = Help;
    // Refused: the parser's message; Unknown: the option; Stopped: what the
    // tool says before "Configuration file not changed."; else the path as
    // the tool names it
    std::string text{};
};

Ending AsksForHelp() { return {Ending::Help, ""}; }
Ending ParseFails(const std::string &message) { return {Ending::Refused, message}; }
Ending RefusesOption(const std::string &option) { return {Ending::Unknown, option}; }
Ending ShowsVersion() { return {Ending::Version, ""}; }
Ending Stops(const std::string &message) { return {Ending::Stopped, message}; }
Ending Chooses(const std::string &path) { return {Ending::Chosen, path}; }
// The default name, for a tool that goes on without a file found.
Ending FindsNone() { return {Ending::NotFound, "bootmix.cfg"}; }

// One situation at the start of a run. In the arguments "{name}" stands for
// the tool's configuration name; "{dir}" is the scratch directory as ever.
struct FlowCase {
    std::string name{};
    Files before{};  // kCfg as the bytes: the tool's configuration file
    std::vector<std::string> environment{};
    std::vector<std::string> args{};
    Ending ends{};
};

// What a tool does after its banner, once it has chosen its file.
struct After {
    std::string input{};  // what it is given to read
    std::string output{};
    int exitCode = 0;
    std::optional<std::string> bytes{};  // the chosen file afterwards; none: as it was, or still not there
};

// A tool as the rows see it.
struct Tool {
    const char *name;  // also the start of each test's name
    const char *program;
    std::string banner, help;
    std::string config;                         // the configuration name that "{name}" stands for
    std::string file;                           // its configuration file
    After (*found)(const std::string &path);    // the chosen file is there
    After (*missing)(const std::string &path);  // the chosen file is not there
    std::optional<After> nowhere;               // no file found; none: it goes on as with a missing "bootmix.cfg"
};

void PrintTo(const Tool &tool, std::ostream *os) { *os << tool.name; }
void PrintTo(const FlowCase &row, std::ostream *os) { *os << row.name; }

std::string Reading(const std::string &path) { return "Reading configuration file '" + path + "'.\n"; }
std::string Updating(const std::string &path) { return "Updating configuration file '" + path + "'.\n"; }
const std::string kAddingBeta = "Adding 'Beta' to [menu] section.\n";

// Enmix adds Beta to a file that holds Alpha, and names the path it reads
// and writes. A chosen file that is not there it makes anew, and so it does
// with "bootmix.cfg" in the current directory when none is found.
const Tool kEnmix = {
    .name = "Enmix",
    .program = ENMIX,
    .banner = harness::kEnmixBanner,
    .help = harness::kEnmixHelp,
    .config = "Beta",
    .file = Dos("[menu]\n\tA\tAlpha\n"),
    .found = [](const std::string &path) -> After {
        return {.output = Reading(path) + kAddingBeta + Updating(path),
                .bytes = Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n")};
    },
    .missing = [](const std::string &path) -> After {
        return {.output = "Creating new [menu] section.\n" + kAddingBeta + Updating(path),
                .bytes = Dos("[menu]\n\tB\tBeta\n")};
    },
    .nowhere = std::nullopt,
};

// Unmix deletes Beta and names no path when all goes well. Its file starts
// with a stray line, so that the reader's warning names the path it chose;
// a key at the prompt goes on. A chosen file that is not there cannot be
// opened; where none is found, Unmix says so.
const Tool kUnmix = {
    .name = "Unmix",
    .program = UNMIX,
    .banner = harness::kUnmixBanner,
    .help = harness::kUnmixHelp,
    .config = "Beta",
    .file = Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\nA|B x\n"),
    .found = [](const std::string &path) -> After {
        return {.input = "x",
                .output = harness::Unrecognized(1, path) + harness::kPrompt + "Configuration \"Beta\" deleted.\n",
                .bytes = Dos("stray line\n[menu]\n\tA\tAlpha\n[file=X]\nA   x\n")};
    },
    .missing = [](const std::string &path) -> After {
        return {.output = "Couldn't open configuration file '" + path + "'\nCouldn't read configuration file.\n",
                .exitCode = 1};
    },
    .nowhere = After{.output = "Couldn't find configuration file 'bootmix.cfg'\n", .exitCode = 1},
};

// The tool's run of the row, with everything it must print, return and
// leave behind.
Case Derive(const Tool &tool, const FlowCase &row) {
    Case run{.name = row.name, .environment = row.environment};
    for (const File &file : row.before) run.before.push_back({file.name, file.bytes == kCfg ? tool.file : file.bytes});
    for (const std::string &arg : row.args) run.args.push_back(harness::Replaced(arg, "{name}", tool.config));
    const std::string &path = row.ends.text;
    const std::string inScratch = path.starts_with("{dir}/") ? path.substr(6) : path;
    After after;
    switch (row.ends.kind) {
    case Ending::Help: after = {.output = tool.help, .exitCode = 1}; break;
    case Ending::Refused: after = {.output = Failure(row.ends.text) + tool.help, .exitCode = 1}; break;
    case Ending::Unknown:
        after = {.output = "Error: unknown option '" + row.ends.text + "'.\n" + tool.help, .exitCode = 1};
        break;
    case Ending::Version: break;
    case Ending::Stopped: after = {.output = row.ends.text + harness::kNotChanged, .exitCode = 1}; break;
    case Ending::NotFound:
        if (tool.nowhere) {
            after = *tool.nowhere;
            break;
        }
        [[fallthrough]];
    case Ending::Chosen: {
        bool there = false;
        for (const File &file : run.before) there = there || file.name == inScratch;
        after = there ? tool.found(path) : tool.missing(path);
        break;
    }
    }
    run.input = after.input;
    // The version is the banner's first line alone.
    run.output = row.ends.kind == Ending::Version ? tool.banner.substr(0, tool.banner.size() - 1)
                                                  : tool.banner + after.output;
    run.exitCode = after.exitCode;
    if (after.bytes) {
        Files files;
        for (const File &file : run.before)
            if (file.name != inScratch) files.push_back(file);
        files.push_back({inScratch, *after.bytes});
        run.after = files;
    }
    return run;
}

std::vector<FlowCase> FlowCases() {
    const Files inPlace = {{"bootmix.cfg", kCfg}};
    const std::string longDir = Repeat(100, 'd');
    const std::string longName = Repeat(120, 'c') + ".cfg";
    std::string longPath;
    for (int i = 0; longPath.size() < 300; ++i) longPath += "{dir}/none" + std::to_string(i) + "/;";
    longPath += "{dir}/sys/";
    const Files opt = {{"opt.cfg", kCfg}, {"bootmix.cfg", kCfg}};
    return {
        // The command line: "--help" anywhere and the help entry "?" print
        // the help listing; a command line that does not fit prints the
        // parser's message before it. The name may be given as CFG=name.
        {.name = "NoArguments", .before = inPlace, .ends = ParseFails("Required Argument Missing")},
        {.name = "QuestionMarkAloneLacksTheName",
         .before = inPlace,
         .args = {"?"},
         .ends = ParseFails("Required Argument Missing")},
        {.name = "QuestionMarkAfterTheName", .before = inPlace, .args = {"{name}", "?"}, .ends = AsksForHelp()},
        {.name = "QuestionMarkBeforeTheName", .before = inPlace, .args = {"?", "{name}"}, .ends = AsksForHelp()},
        {.name = "QuestionMarkBeforeTheNameCheck", .before = inPlace, .args = {"", "?"}, .ends = AsksForHelp()},
        {.name = "DashDashHelpAlone", .before = inPlace, .args = {"--help"}, .ends = AsksForHelp()},
        {.name = "DashDashHelpFirst", .before = inPlace, .args = {"--help", "{name}"}, .ends = AsksForHelp()},
        {.name = "DashDashHelpLast",
         .before = inPlace,
         .args = {"-C", "bootmix.cfg", "{name}", "--help"},
         .ends = AsksForHelp()},
        {.name = "DashDashHelpAsTheValueOfOptionC",
         .before = inPlace,
         .args = {"-C", "--help", "{name}"},
         .ends = AsksForHelp()},
        {.name = "OptionCWithoutItsValue",
         .before = inPlace,
         .args = {"{name}", "-C"},
         .ends = ParseFails("Missing Argument after KEYWORD")},
        {.name = "NameGivenAsKeyword", .before = inPlace, .args = {"CFG={name}"}, .ends = Chooses("bootmix.cfg")},

        // "-h" and "-?" ask for help as "--help" does, and "--version" for
        // the banner line alone; the first of them counts.
        {.name = "DashH", .before = inPlace, .args = {"-h"}, .ends = AsksForHelp()},
        {.name = "DashQuestionMarkAfterTheName", .before = inPlace, .args = {"{name}", "-?"}, .ends = AsksForHelp()},
        {.name = "DashHAsTheValueOfOptionC", .before = inPlace, .args = {"-C", "-h", "{name}"}, .ends = AsksForHelp()},
        {.name = "HelpBeforeAnUnknownOption", .before = inPlace, .args = {"-x", "{name}", "-h"}, .ends = AsksForHelp()},
        {.name = "Version", .before = inPlace, .args = {"--version"}, .ends = ShowsVersion()},
        {.name = "VersionAfterTheName",
         .before = inPlace,
         .args = {"{name}", "--version", "-x"},
         .ends = ShowsVersion()},
        {.name = "VersionBeforeHelp", .before = inPlace, .args = {"--version", "--help"}, .ends = ShowsVersion()},
        {.name = "HelpBeforeVersion", .before = inPlace, .args = {"-?", "--version"}, .ends = AsksForHelp()},

        // An argument that begins with '-' and is no option of the tool is
        // refused before the file is chosen; the value of -C is a value.
        {.name = "UnknownOptionFirst", .before = inPlace, .args = {"-x", "{name}"}, .ends = RefusesOption("-x")},
        {.name = "UnknownOptionAfterTheName", .before = inPlace, .args = {"{name}", "-v"}, .ends = RefusesOption("-v")},
        {.name = "UnknownLongOption", .before = inPlace, .args = {"--frob", "{name}"}, .ends = RefusesOption("--frob")},
        {.name = "UnknownOptionAfterOptionC",
         .before = inPlace,
         .args = {"-C", "bootmix.cfg", "-x", "{name}"},
         .ends = RefusesOption("-x")},
        {.name = "UnknownOptionBeforeAMissingValue",
         .before = inPlace,
         .args = {"{name}", "-x", "-C"},
         .ends = RefusesOption("-x")},
        {.name = "ValueOfOptionCLooksLikeAnOption", .args = {"-C", "-x.cfg", "{name}"}, .ends = Chooses("-x.cfg")},

        // "--" ends the options and is dropped.
        {.name = "DashDashBeforeTheName", .before = inPlace, .args = {"--", "{name}"}, .ends = Chooses("bootmix.cfg")},
        {.name = "DashDashAfterTheName", .before = inPlace, .args = {"{name}", "--"}, .ends = Chooses("bootmix.cfg")},
        {.name = "DashDashAfterOptionC",
         .before = opt,
         .args = {"-Copt.cfg", "--", "{name}"},
         .ends = Chooses("opt.cfg")},

        // Without -C or CFGFILE: "bootmix.cfg" in the current directory,
        // else in the first directory along PATH that holds it, joined
        // with a backslash unless the directory ends in '/', '\' or ':'.
        {.name = "CurrentDirectory", .before = inPlace, .args = {"{name}"}, .ends = Chooses("bootmix.cfg")},
        {.name = "CurrentDirectoryBeforePath",
         .before = {{"bootmix.cfg", kCfg}, {"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys/"},
         .args = {"{name}"},
         .ends = Chooses("bootmix.cfg")},
        {.name = "FirstDirectoryOfPathThatHoldsIt",
         .before = {{"empty/", ""}, {"sys/bootmix.cfg", kCfg}, {"later/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/empty/;{dir}/sys/;{dir}/later/"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys/bootmix.cfg")},
        {.name = "PathSplitAtExclamationMark",
         .before = {{"empty/", ""}, {"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/empty/!{dir}/sys/"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys/bootmix.cfg")},
        {.name = "PathElementJoinedWithBackslash",
         .before = {{"sys\\bootmix.cfg", kCfg}, {"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys\\bootmix.cfg")},
        {.name = "PathElementEndingInBackslash",
         .before = {{"sys\\bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys\\"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys\\bootmix.cfg")},
        {.name = "PathElementEndingInColon",
         .before = {{"a:bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/a:"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/a:bootmix.cfg")},
        {.name = "PathElementLongerThan80Characters",
         .before = {{longDir + "/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/" + longDir + "/"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/" + longDir + "/bootmix.cfg")},
        {.name = "PathLongerThan255Characters",
         .before = {{"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH=" + longPath},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys/bootmix.cfg")},
        {.name = "NotFoundAlongPath",
         .before = {{"sys/", ""}, {"other/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys/;{dir}/nowhere/"},
         .args = {"{name}"},
         .ends = FindsNone()},
        {.name = "NotFoundWithoutPath", .before = {{"sys/bootmix.cfg", kCfg}}, .args = {"{name}"}, .ends = FindsNone()},

        // The default name is found whatever its case, as DOS finds it;
        // the exact name first, else the first variant in strcmp order.
        {.name = "UpperCaseInTheCurrentDirectory",
         .before = {{"BOOTMIX.CFG", kCfg}},
         .args = {"{name}"},
         .ends = Chooses("BOOTMIX.CFG")},
        {.name = "MixedCaseAlongPath",
         .before = {{"empty/", ""}, {"sys/Bootmix.Cfg", kCfg}},
         .environment = {"PATH={dir}/empty/;{dir}/sys/"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/sys/Bootmix.Cfg")},
        {.name = "CaseVariantInTheCurrentDirectoryBeforePath",
         .before = {{"Bootmix.Cfg", kCfg}, {"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys/"},
         .args = {"{name}"},
         .ends = Chooses("Bootmix.Cfg")},
        {.name = "ExactNameBeforeACaseVariant",
         .before = {{"BOOTMIX.CFG", kCfg}, {"bootmix.cfg", kCfg}},
         .args = {"{name}"},
         .ends = Chooses("bootmix.cfg")},
        {.name = "FirstCaseVariantInStrcmpOrder",
         .before = {{"bootmix.CFG", kCfg}, {"BOOTMIX.cfg", kCfg}, {"Bootmix.cfg", kCfg}},
         .args = {"{name}"},
         .ends = Chooses("BOOTMIX.cfg")},

        // An empty CFGFILE counts as not set; an empty -C is refused.
        {.name = "EmptyCfgFileIsNotSet",
         .before = inPlace,
         .environment = {"CFGFILE="},
         .args = {"{name}"},
         .ends = Chooses("bootmix.cfg")},
        {.name = "EmptyOptionC",
         .before = inPlace,
         .args = {"-C", "", "{name}"},
         .ends = Stops("Error: empty configuration file name.\n")},

        // CFGFILE names the file, whole and without any search.
        {.name = "CfgFileNamesTheFile",
         .before = {{"mine.cfg", kCfg}, {"bootmix.cfg", kCfg}},
         .environment = {"CFGFILE=mine.cfg"},
         .args = {"{name}"},
         .ends = Chooses("mine.cfg")},
        {.name = "CfgFileThatDoesNotExistIsNotSearchedFor",
         .before = {{"bootmix.cfg", kCfg}, {"sys/bootmix.cfg", kCfg}},
         .environment = {"PATH={dir}/sys/", "CFGFILE=new.cfg"},
         .args = {"{name}"},
         .ends = Chooses("new.cfg")},
        {.name = "CfgFileLongerThan80Characters",
         .before = {{longName, kCfg}},
         .environment = {"CFGFILE=" + longName},
         .args = {"{name}"},
         .ends = Chooses(longName)},
        {.name = "CfgFileThroughALongDirectory",
         .before = {{longDir + "/x.cfg", kCfg}},
         .environment = {"CFGFILE={dir}/" + longDir + "/x.cfg"},
         .args = {"{name}"},
         .ends = Chooses("{dir}/" + longDir + "/x.cfg")},

        // -C names the file, attached or as the next argument, and comes
        // before CFGFILE.
        {.name = "OptionCAttached", .before = opt, .args = {"{name}", "-Copt.cfg"}, .ends = Chooses("opt.cfg")},
        {.name = "OptionCAsTheNextArgument",
         .before = opt,
         .args = {"-C", "opt.cfg", "{name}"},
         .ends = Chooses("opt.cfg")},
        {.name = "OptionCWithSlashInLowerCase",
         .before = opt,
         .args = {"/copt.cfg", "{name}"},
         .ends = Chooses("opt.cfg")},
        {.name = "OptionCBeforeCfgFile",
         .before = {{"opt.cfg", kCfg}, {"env.cfg", kCfg}},
         .environment = {"CFGFILE=env.cfg"},
         .args = {"-C", "opt.cfg", "{name}"},
         .ends = Chooses("opt.cfg")},
        {.name = "OptionCThatDoesNotExist",
         .before = {{"env.cfg", kCfg}, {"bootmix.cfg", kCfg}},
         .environment = {"CFGFILE=env.cfg"},
         .args = {"-Cnone.cfg", "{name}"},
         .ends = Chooses("none.cfg")},
        {.name = "OptionCLongerThan80Characters",
         .before = {{longName, kCfg}},
         .args = {"-C" + longName, "{name}"},
         .ends = Chooses(longName)},
        {.name = "OptionCThroughALongDirectory",
         .before = {{longDir + "/x.cfg", kCfg}},
         .args = {"-C{dir}/" + longDir + "/x.cfg", "{name}"},
         .ends = Chooses("{dir}/" + longDir + "/x.cfg")},
        {.name = "OptionCLongerThan80CharactersThatDoesNotExist",
         .before = {{"bootmix.cfg", kCfg}, {longDir + "/", ""}},
         .args = {"-C{dir}/" + longDir + "/" + longName, "{name}"},
         .ends = Chooses("{dir}/" + longDir + "/" + longName)},
    };
}

struct ToolFlow : testing::TestWithParam<std::tuple<Tool, FlowCase>> {};

TEST_P(ToolFlow, Case) {
    const auto &[tool, row] = GetParam();
    harness::RunCase(tool.program, Derive(tool, row));
}

INSTANTIATE_TEST_SUITE_P(BothTools, ToolFlow,
                         testing::Combine(testing::Values(kEnmix, kUnmix), testing::ValuesIn(FlowCases())),
                         [](const testing::TestParamInfo<ToolFlow::ParamType> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
