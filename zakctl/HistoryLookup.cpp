/*
 * Reads the history database for zakctl's queries and for writing a recorded memory image back
 * into a unit, and turns dates given on the command line into UTC text. A missing or unreadable
 * history becomes a CtlError with the file status; a bad event number, an event without an image
 * or an unparsable date becomes a usage error.
 */
#include "HistoryLookup.h"

#include <ctime>
#include <filesystem>

#include "CtlError.h"
#include "HistoryRecording.h"

namespace zak::ctl {

std::unique_ptr<history::HistoryStore> OpenHistoryForQuery(const Context& c) {
    const std::string path = HistoryFile(c);
    std::error_code error;
    // The error_code overload turns a failing check, such as a folder that cannot be searched,
    // into "no history yet" instead of an exception; checking before opening means a query never
    // creates a database.
    if (!std::filesystem::exists(path, error))
        throw CtlError(ExitStatus::FileFailed, "no history at " + path + " yet");
    try {
        return std::make_unique<history::HistoryStore>(path);
    } catch (const std::exception& e) {
        throw CtlError(ExitStatus::FileFailed, std::string("cannot read the history: ") + e.what());
    }
}

std::string LoadImageFromHistory(const Context& c, const std::string& event, MemoryImage& image) {
    char* end = nullptr;
    // The number must be base 10 and fill the whole text: "12" is taken, while "12a" fails on
    // *end, and "0" or "-3" fail the check against 1.
    const long long number = std::strtoll(event.c_str(), &end, 10);
    if (event.empty() || *end != '\0' || number < 1)
        throw CtlError(ExitStatus::Usage, "--from-history needs an event number, not \"" + event +
                                              "\" (see zakctl history)");
    const auto store = OpenHistoryForQuery(c);
    std::optional<std::string> bytes;
    try {
        // The lookup and the read of the image share one try, so an error of the store from either
        // is reported as a file failure.
        if (const auto recorded = store->Event(number))
            bytes = store->ImageOf(*recorded);
    } catch (const std::exception& e) {
        throw CtlError(ExitStatus::FileFailed, std::string("cannot read the history: ") + e.what());
    }
    const std::string name = "history event " + std::to_string(number);
    // A missing event and an image whose size is not exactly MemorySize give the same message.
    if (!bytes || bytes->size() != MemorySize)
        throw CtlError(ExitStatus::Usage, name + " holds no memory image of a unit");
    // The whole memory is copied, from address 0 up, so nothing of the caller's earlier image
    // content is left.
    for (int a = 0; a < MemorySize; ++a)
        image.write(a, static_cast<std::uint8_t>((*bytes)[static_cast<std::size_t>(a)]));
    return name;
}

std::string UtcFromDate(const std::string& option, const std::string& text) {
    std::string given = text;
    // A trailing Z or z marks UTC and is removed before parsing, so the formats below only ever
    // see the date and time.
    const bool utc = !given.empty() && (given.back() == 'Z' || given.back() == 'z');
    if (utc)
        given.pop_back();
    // Index 10 is the character after YYYY-MM-DD, so a T between the date and the time is accepted
    // as if it were the space.
    if (given.size() > 10 && (given[10] == 'T' || given[10] == 't'))
        given[10] = ' ';
    std::tm tm{};
    bool parsed = false;
    // strptime must use up the whole text, so a date with a time fails the date-only format and a
    // time with seconds fails the HH:MM format; the first format that consumes everything wins.
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"}) {
        // Reset before each attempt, because a failed attempt can leave fields it has already
        // filled.
        tm = std::tm{};
        const char* rest = strptime(given.c_str(), format, &tm);
        if (rest && *rest == '\0') {
            parsed = true;
            break;
        }
    }
    if (!parsed) {
        throw CtlError(ExitStatus::Usage, "--" + option +
                                              " needs a date as YYYY-MM-DD, \"YYYY-MM-DD HH:MM\" "
                                              "or \"YYYY-MM-DD HH:MM:SS\", not \"" +
                                              text + "\"");
    }
    // -1 lets mktime decide whether daylight saving time applied at that local time; timegm does
    // not use the field.
    tm.tm_isdst = -1;
    return history::UtcText(utc ? timegm(&tm) : std::mktime(&tm));
}

}  // namespace zak::ctl
