// zakctl last-key: the key presented to the unit last, and perhaps into a key list file.
#include <cstdio>

#include "Commands.h"
#include "CtlError.h"
#include "HistoryRecording.h"
#include "KeyListIo.h"
#include "Output.h"

namespace zak::ctl {

int RunLastKey(const Context& c) try {
    const std::string port = c.Port();
    const auto addTo = c.args.value("add-to");
    // The file is checked before the unit is asked: the unit forgets the key once reported.
    auto keys = std::make_unique<KeyTable>();
    if (addTo) {
        // The list is read and saved again in place; a stream can be neither.
        if (*addTo == StandardStream) {
            throw CtlError(ExitStatus::Usage,
                           "--add-to needs a key list file, which is updated in place; "
                           "standard input or output (-) cannot be");
        }
        LoadKeyList(*addTo, *keys);
        CheckCanWrite(*addTo);
    }

    UnitSession unit(c.Line(port), c.log);
    unit.Open();
    const std::optional<KeyCode> keyCode = unit.AskLastKey();
    if (!keyCode) {
        if (addTo)
            RecordEvent(c, port, history::Operation::LastKeyAdd, history::Outcome::Failed(1),
                        nullptr);
        if (c.json)
            Result("{\"id\": null}");
        else
            Result("no key was newly presented");
        return 1;
    }
    const std::string id = Kod2ID(*keyCode);
    if (!addTo) {
        Result(c.json ? "{\"id\": " + JsonString(id) + "}" : id);
        return 0;
    }
    // The ID goes out before the list is saved: should the save fail, it is not lost with it.
    // The line ends with the outcome.
    if (!c.json)
        WriteStandardOutput(id, true);
    const auto endLine = [&](const std::string& rest) {
        if (!c.json)
            Result(rest);
    };
    const ReportedKeyPlace p = PlaceReportedKey(*keys, *keyCode);
    if (p.number == 0) {
        endLine("");
        if (c.json)
            Result("{\"id\": " + JsonString(id) + ", \"number\": null}");
        throw CtlError(ExitStatus::FileFailed,
                       "cannot add " + id + " to " + *addTo + ": it already holds " +
                           std::to_string(keys->PocetKlicu) +
                           " keys, the most a list can hold; note the ID by hand");
    }
    if (p.appended) {
        try {
            SaveKeyList(*addTo, *keys);
        } catch (const CtlError& e) {
            endLine("");
            if (c.json)
                Result("{\"id\": " + JsonString(id) + ", \"file\": " + JsonString(*addTo) +
                       ", \"added\": false}");
            throw CtlError(e.status(), std::string(e.what()) + "; the unit no longer reports " +
                                           id + ": add it to " + *addTo + " by hand");
        }
    }
    RecordEvent(c, port, history::Operation::LastKeyAdd, history::Outcome::Done(), nullptr,
                KeyListOf(*addTo));
    if (c.json) {
        Result("{\"id\": " + JsonString(id) + ", \"file\": " + JsonString(*addTo) +
               ", \"number\": " + std::to_string(p.number) +
               ", \"added\": " + (p.appended ? "true" : "false") + "}");
    } else {
        endLine(std::string(p.appended ? " added to " : " found in ") + *addTo + " as key " +
                std::to_string(p.number));
    }
    return 0;
} catch (...) {
    if (c.args.has("add-to"))
        RecordFailure(c, history::Operation::LastKeyAdd);
    throw;
}

}  // namespace zak::ctl
