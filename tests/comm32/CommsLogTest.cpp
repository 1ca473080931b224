// The comms log, its error-text lines, the line-error report and the device names.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "CommTestSupport.h"
#include "CommsLog.h"
#include "LineErrors.h"
#include "PortName.h"

namespace zak {
namespace {

using test::TempLog;

// One row: the code and optional prefix given to LogLastError, and the one line the log must then
// hold; `name` becomes the test name suffix.
struct LastErrorCase {
    const char* name;
    int code;
    const char* prefix;  // null: no prefix
    std::string line;
};

class LogLastErrorTest : public ::testing::TestWithParam<LastErrorCase> {};

// A fresh temporary log holds only this call's output, so comparing the whole list of lines shows
// that exactly one line was written.
TEST_P(LogLastErrorTest, WritesOneLineInItsForm) {
    TempLog log;
    SetCommsLogName(log.Path());
    LogLastError(GetParam().code, GetParam().prefix);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{GetParam().line});
}

// The expected line is the prefix, "GetLastError returned: " and the quoted system text for the
// code; a code with no system text gets a sentence of its own in the quotes.
INSTANTIATE_TEST_SUITE_P(
    Forms, LogLastErrorTest,
    ::testing::Values(
        LastErrorCase{"WithPrefix", EACCES, "Unable to SetCommMask: ",
                      "Unable to SetCommMask: GetLastError returned: \"Permission denied\""},
        LastErrorCase{"WithoutPrefix", EIO, nullptr,
                      "GetLastError returned: \"Input/output error\""},
        // A prefix without a closing ": " runs straight into the next word.
        LastErrorCase{"PrefixJoinedWithoutSeparator", EIO, "Error to writing to CommFile",
                      "Error to writing to CommFileGetLastError returned: "
                      "\"Input/output error\""},
        // The line is written as it stands, never used as a format.
        LastErrorCase{"PercentSigns", ENOENT, "100% %s %d %n: ",
                      "100% %s %d %n: GetLastError returned: \"No such file or directory\""},
        LastErrorCase{"CodeWithoutText", 123456, "x: ",
                      "x: GetLastError returned: \"FormatMessage failed on error 123456 for the "
                      "following reason: 22\""}),
    [](const ::testing::TestParamInfo<LastErrorCase>& info) { return info.param.name; });

// With 2000 prefix characters, the line is cut to its first 1023 characters, so only prefix
// characters remain and the error text is lost.
TEST(CommsLog, LongLineIsCutAt1023Characters) {
    TempLog log;
    SetCommsLogName(log.Path());
    const std::string prefix(2000, 'p');
    LogLastError(EIO, prefix.c_str());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string(1023, 'p')});
}

// The file is removed first so that any write would create it again; setting a name and then
// clearing it must turn logging off for both writers.
TEST(CommsLog, WithoutANameNothingIsWrittenAndNoFileTouched) {
    TempLog log;
    ::unlink(log.Path().c_str());
    SetCommsLogName(log.Path());
    SetCommsLogName("");
    WriteCommsLog("Writing to comm port");
    LogLastError(EIO, "Unable to SetCommMask: ");
    EXPECT_NE(::access(log.Path().c_str(), F_OK), 0);
}

// The existing line stays first, so the log appends; writing after each CloseCommsLog reopens the
// same file.
TEST(CommsLog, AppendsAcrossCloseAndKeepsWhatWasThere) {
    TempLog log;
    std::ofstream(log.Path()) << "earlier run\n";
    SetCommsLogName(log.Path());
    WriteCommsLog("Stopping the Comm");
    CloseCommsLog();
    WriteCommsLog("Closing Read Thread ");
    CloseCommsLog();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"earlier run", "Stopping the Comm",
                                                     "Closing Read Thread "}));
}

// /dev/full fails every write, which must come out as std::system_error; the name is process-wide,
// so it is cleared for the tests that follow.
TEST(CommsLog, AFailedWriteThrowsAnIoError) {
    SetCommsLogName("/dev/full");
    EXPECT_THROW(WriteCommsLog("Writing to comm port"), std::system_error);
    SetCommsLogName("");
}

// 3 threads each write 400 lines of 300 copies of one letter; a line mixed from two writes would
// fail the check below, and the counts show none was lost.
TEST(CommsLog, LinesFromSeveralThreadsComeOutWhole) {
    TempLog log;
    SetCommsLogName(log.Path());
    constexpr int Threads = 3;
    constexpr int LinesEach = 400;
    const auto lineOf = [](int thread) {
        return std::string(300, static_cast<char>('a' + thread));
    };
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([t, &lineOf] {
            for (int i = 0; i < LinesEach; ++i)
                WriteCommsLog(lineOf(t));
        });
    }
    for (std::thread& w : writers)
        w.join();

    int counts[Threads] = {};
    for (const std::string& line : log.Lines()) {
        // An empty line maps to -1, so the range check rejects it before `counts` is indexed.
        const int t = line.empty() ? -1 : line[0] - 'a';
        ASSERT_TRUE(t >= 0 && t < Threads && line == lineOf(t)) << "broken line: " << line;
        ++counts[t];
    }
    for (int count : counts)
        EXPECT_EQ(count, LinesEach);
}

// 0x000A is 8|2 and gives frame, then overrun. Named errors are joined with " and " in the order
// frame, overrun, parity, whatever their bit values. Bits without a name add "EV_ERR Unknown
// EvtMask". The mask is printed in decimal, and zero gives "NULL Error".
TEST(LineErrorReport, NamesTheErrorsInTheirOrder) {
    const std::pair<std::uint32_t, std::string> cases[] = {
        {0x0008, "Comm Event: CE_FRAME, EvtMask = 8"},
        {0x000A, "Comm Event: CE_FRAME and CE_OVERRUN, EvtMask = 10"},
        {0x0000, "Comm Event: NULL Error, EvtMask = 0"},
        {0x0010, "Comm Event: EV_ERR Unknown EvtMask, EvtMask = 16"},
        {0x0004, "Comm Event: CE_RXPARITY, EvtMask = 4"},
        {0x000F,
         "Comm Event: CE_FRAME and CE_OVERRUN and CE_RXPARITY and EV_ERR Unknown EvtMask, "
         "EvtMask = 15"},
    };
    for (const auto& [flags, text] : cases)
        EXPECT_EQ(CommEventReport(flags), text) << flags;
}

// Each of the four counters that rose sets its own flag, in the order frame, overrun, parity,
// receive overflow; equal counts give zero.
TEST(LineErrorReport, FlagsComeFromTheCountersThatRose) {
    const TLineErrorCounts before{3, 1, 0, 7};
    EXPECT_EQ(LineErrorFlags(before, before), 0u);
    EXPECT_EQ(LineErrorFlags(before, {4, 1, 0, 7}), CE_FRAME);
    EXPECT_EQ(LineErrorFlags(before, {3, 2, 5, 7}), CE_OVERRUN | CE_RXPARITY);
    EXPECT_EQ(LineErrorFlags(before, {3, 1, 0, 8}), CE_RXOVER);
}

// COMn with n from 1 and no leading zero uses ZAK_COMn when it is set and non-empty, or else
// /dev/ttyS(n-1), so COM12 gives /dev/ttyS11. Other names, including "com1", come back unchanged.
// The environment is process-wide, so it is restored at the end.
TEST(PortName, ComNamesMapToTheEnvironmentOrTheSerialPorts) {
    ::unsetenv("ZAK_COM1");
    ::setenv("ZAK_COM2", "/dev/ttyUSB0", 1);
    ::setenv("ZAK_COM3", "", 1);
    const std::pair<std::string, std::string> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyUSB0"},
        {"COM3", "/dev/ttyS2"},  // set but empty: as if not set
        {"COM8", "/dev/ttyS7"},
        {"COM12", "/dev/ttyS11"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"COM0", "COM0"},
        {"COM01", "COM01"},
        {"COM", "COM"},
        {"COM1x", "COM1x"},
        {"com1", "com1"},
        {"", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ResolveCommPort(name), path) << name;
    ::unsetenv("ZAK_COM2");
    ::unsetenv("ZAK_COM3");
}

}  // namespace
}  // namespace zak
