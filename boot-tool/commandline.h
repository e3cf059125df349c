// The command line of Bootmix: options, a verb and the verb's operands, in
// the shell's manner. Options may stand before the verb or after it; "--"
// ends them.
#pragma once

// The options a verb may take beyond -C, as bits.
enum VerbOption {
    TakesIds = 1,      // -I<ids>
    TakesVerbose = 2,  // -v
    TakesDefault = 4,  // -D<configuration>[,<seconds>]
    TakesForce = 8,    // -f
    TakesDryRun = 16,  // -n
};

struct BootmixRequest;

// A verb: its name, how many operands it takes, its options and what runs it.
struct BootmixVerb {
    const char *name;
    int fewestOperands, mostOperands;
    const char *operandsNeeded;  // for "<verb> needs ...": what its operands are
    const char *firstOperands;   // the words its first operand may be, " or " between; null: any
    int options;                 // VerbOption bits
    int (*run)(const BootmixRequest *request);
};

// What the command line asks for.
struct BootmixRequest {
    const BootmixVerb *verb;
    const char *configFile;  // -C, or null
    // The IDs of every -I, upper-cased, each once: at most the 26 letters
    // and the 10 digits. Empty without -I.
    char moreIds[26 + 10 + 1];
    bool verbose;         // -v
    bool force;           // -f: replace files Bootmix did not write, keeping each as its .BAK
    bool dryRun;          // -n: say what the run would do, and change nothing
    char *defaultChoice;  // -D: the configuration, or null
    int countdown;        // -D: the seconds after its last comma, or -1

    char **operands;  // the operands after the verb, ended by a null pointer
    int operandCount;
};

// Parses the command line against the verbs (an array ended by an entry
// whose name is null). True when the verb is to run. Otherwise the run ends
// here with *exitCode: the help text or the version was printed on standard
// output (ExitSuccess), or a usage error on standard error (ExitUsage).
bool ParseCommandLine(int argc, char **argv, const BootmixVerb *verbs, BootmixRequest *request, int *exitCode);
