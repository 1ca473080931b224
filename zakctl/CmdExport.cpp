// zakctl export: a key list file as CSV or JSON, for spreadsheets and scripts.

#include "Commands.h"
#include "CtlError.h"
#include "KeyListExport.h"
#include "KeyListIo.h"
#include "Output.h"

namespace zak::ctl {

int RunExport(const Context& c) {
    const std::string file = c.args.operands[0];
    if (c.args.has("csv") && c.args.has("json"))
        throw CtlError(ExitStatus::Usage, "give --csv or --json, not both");
    CsvForm form;
    if (const auto delimiter = c.args.value("delimiter")) {
        if (*delimiter != "," && *delimiter != ";")
            throw CtlError(ExitStatus::Usage,
                           "--delimiter is ',' or ';', not '" + *delimiter + "'");
        form.delimiter = (*delimiter)[0];
    }
    if (const auto encoding = c.args.value("encoding")) {
        // Only the all-lower and all-upper spellings are accepted, so "Utf-8" is refused; utf8 is
        // used for this check alone, and choosing it leaves form.windows1250 false.
        const bool utf8 = *encoding == "utf-8" || *encoding == "UTF-8";
        form.windows1250 = *encoding == "windows-1250" || *encoding == "WINDOWS-1250";
        if (!utf8 && !form.windows1250)
            throw CtlError(ExitStatus::Usage,
                           "--encoding is utf-8 or windows-1250, not " + *encoding);
    }
    if (c.args.has("json") && (c.args.has("delimiter") || c.args.has("encoding")))
        throw CtlError(ExitStatus::Usage, "--delimiter and --encoding are for CSV, not --json");
    const auto output = c.args.value("output");
    // The output is checked before the key list is loaded and converted, so an unwritable target
    // fails before any of that work is done.
    if (output)
        CheckCanWrite(*output);
    auto keys = std::make_unique<KeyTable>();
    LoadKeyList(file, *keys);
    std::string text;
    try {
        text = c.args.has("json") ? KeysToJson(*keys) : KeysToCsv(*keys, form);
    } catch (const KeyExportError& e) {
        throw CtlError(ExitStatus::FileFailed, "cannot export " + file + ": " + e.what());
    }
    SaveBytes(output.value_or(StandardStream), text);
    return 0;
}

}  // namespace zak::ctl
