// zakctl: back up, restore and check ZAK units from the command line (see --help).
#include <signal.h>

#include <cstdio>
#include <map>
#include <memory>

#include "Commands.h"
#include "CtlError.h"
#include "Help.h"
#include "Output.h"
#include "StopSignals.h"

namespace zak::ctl {

namespace {

using CommandFunction = int (*)(const Context&);

const std::map<std::string, CommandFunction> Dispatch = {
    {"ports", RunPorts},   {"info", RunInfo},        {"read", RunRead}, {"write", RunWrite},
    {"verify", RunVerify}, {"last-key", RunLastKey}, {"diff", RunDiff}, {"export", RunExport},
    {"import", RunImport}, {"history", RunHistory},
};

int run(const std::vector<std::string>& words) {
    const Arguments args = ParseArguments(words);
    if (args.has("version")) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    if (args.has("help")) {
        std::fputs((args.command.empty() ? UsageText() : CommandHelp(args.command)).c_str(),
                   stdout);
        return 0;
    }
    const bool quiet = args.has("quiet");
    const auto logPath = args.value("log");
    const auto log =
        logPath ? std::make_unique<TrafficLog>(*logPath) : std::make_unique<TrafficLog>();
    ProgressBar progress(!quiet && ProgressBar::StderrIsTerminal());
    const Context context{args, args.has("json"), quiet, *log, progress};
    try {
        return Dispatch.at(args.command)(context);
    } catch (...) {
        progress.Finish();
        throw;
    }
}

}  // namespace

}  // namespace zak::ctl

using namespace zak;
using namespace zak::ctl;

namespace {

bool WantsJson(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        if (w == "--")
            return false;
        if (w == "--json")
            return true;
    }
    return false;
}

// The held --json result with the exit status as its first field, when it is one object.
void PrintJsonResult(int status) {
    std::string text = TakeHeldResults();
    if (!text.empty() && text[0] == '{')
        text.insert(1, "\"exit\": " + std::to_string(status) + (text[1] == '}' ? "" : ", "));
    WriteStandardOutput(text, false);
}

int Failed(bool json, int status, const std::string& message, const std::string& jsonFields = {}) {
    Message(message);
    if (json) {
        TakeHeldResults();  // a partial result gives way to the error
        WriteStandardOutput("{\"exit\": " + std::to_string(status) +
                                ", \"error\": " + JsonString(message) +
                                (jsonFields.empty() ? "" : ", " + jsonFields) + "}\n",
                            false);
    }
    FinishStandardOutput();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zak::ctl;
    // A closed pipe on standard output shows as a failed write, not as a killed program;
    // zakctl then ends quietly (Output.h).
    ::signal(SIGPIPE, SIG_IGN);
    CatchStopSignals();
    const std::vector<std::string> words(argv + 1, argv + argc);
    const bool json = WantsJson(words);
    if (json)
        HoldResults();
    try {
        int status = run(words);
        // The signal came where nothing stops (one request, a file being saved): the work was
        // finished, and kept, but the run still ends as a stopped one.
        if (const int signal = StopSignal()) {
            Message("interrupted: stopped once the command had done its work");
            status = ExitCode(ExitStatus::Interrupted, signal);
        }
        if (json)
            PrintJsonResult(status);
        if (!FinishStandardOutput()) {
            Message("cannot write the results to standard output");
            return ExitCode(ExitStatus::FileFailed);
        }
        return status;
    } catch (const CtlError& e) {
        return Failed(json, ExitCode(e.status(), StopSignal()), e.what(), e.jsonFields());
    } catch (const std::exception& e) {
        return Failed(json, ExitCode(ExitStatus::FileFailed),
                      std::string("unexpected failure: ") + e.what());
    }
}
