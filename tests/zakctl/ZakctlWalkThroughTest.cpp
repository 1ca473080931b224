// The README's zakctl walk-through, run as a reader runs it: each command in its code block
// through a shell, against zak-sim as the block starts it, with the exit status it states.
#include <filesystem>
#include <regex>
#include <sstream>

#include "ZakctlFixture.h"

namespace zak::test {
namespace {

struct Step {
    std::string line;
    int status;
};

// The zakctl commands of the README's walk-through and the statuses their comments state
// ("exit 1"; none stated is 0), with the line that changes the CSV between them.
std::vector<Step> WalkThrough() {
    const std::filesystem::path manual = ZAKCTL_MAN_PAGE;
    const std::string readme =
        readBytes((manual.parent_path().parent_path().parent_path() / "README.md").string());
    const auto section = readme.find("## zakctl: the command line");
    const auto start = readme.find("```sh\n", section);
    const auto end = readme.find("```", start + 6);
    std::istringstream block(readme.substr(start + 6, end - start - 6));
    const std::regex stated("#.*exit (\\d+)");
    std::vector<Step> steps;
    for (std::string line; std::getline(block, line);) {
        if (line.rfind("zakctl ", 0) != 0 && line.rfind("echo ", 0) != 0)
            continue;
        std::smatch m;
        steps.push_back({line, std::regex_search(line, m, stated) ? std::stoi(m[1]) : 0});
    }
    return steps;
}

TEST_F(ZakctlTest, TheReadmeWalkThroughGivesTheStatusesItStates) {
    const std::vector<Step> steps = WalkThrough();
    ASSERT_GE(steps.size(), 10u) << "the walk-through's commands are found";
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "20"});
    const std::string path =
        "PATH=" + std::filesystem::path(Zakctl).parent_path().string() + ":/usr/bin:/bin";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        const Outcome r =
            RunProgram({"/bin/sh", "-c", "cd '" + dir.path().string() + "' && " + step.line},
                       {path, "ZAK_COM1=" + port});
        EXPECT_EQ(r.status, step.status) << r.out << r.err;
    }
}

}  // namespace
}  // namespace zak::test
