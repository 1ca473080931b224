// zakctl import: a key list file from CSV, as export writes it or a spreadsheet saves it.
// Every row is checked; a file with any fault is refused whole.
#include "Commands.h"
#include "CtlError.h"
#include "KeyListImport.h"
#include "KeyListIo.h"
#include "Output.h"

namespace zak::ctl {

int RunImport(const Context& c) {
    const std::string csv = c.args.operands[0];
    const auto output = c.args.value("output");
    if (!output)
        throw CtlError(ExitStatus::Usage, "import needs -o FILE.ZAK");
    CheckJsonLeavesStandardOutput(c.json, *output);
    CheckCanWrite(*output);
    auto keys = std::make_unique<KeyTable>();
    const std::vector<KeyListError> errors = CsvToKeys(ReadBytes(csv), *keys);
    if (!errors.empty()) {
        std::string faults;
        for (const KeyListError& e : errors) {
            Message(csv + ": " + e.text());
            faults += std::string(faults.empty() ? "" : ", ") +
                      "{\"line\": " + std::to_string(e.line) +
                      ", \"error\": " + JsonString(e.message) + "}";
        }
        throw CtlError(ExitStatus::FileFailed,
                       "nothing imported: " + csv + " has " +
                           CountOf(static_cast<int>(errors.size()), "fault", "faults"),
                       "\"faults\": [" + faults + "]");
    }
    WriteKeyList(*output, *keys);
    const int n = keys->PocetKlicu;
    if (n == 0)
        Message(csv + " holds no keys: " + *output +
                " is an empty list, and writing it would "
                "empty a unit");
    if (c.json) {
        Result("{\"file\": " + JsonString(*output) + ", \"keys\": " + std::to_string(n) + "}");
    } else {
        const std::string summary =
            "imported " + CountOf(n, "key", "keys") + " from " + csv + " into " + *output;
        // Standard output carries the file itself.
        if (*output == StandardStream)
            Message(summary);
        else
            Result(summary);
    }
    return 0;
}

}  // namespace zak::ctl
