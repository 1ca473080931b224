// The unit's default name: the /dev/serial/by-id link that leads to its port's device.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "UnitName.h"

namespace zak::history {
namespace {

namespace fs = std::filesystem;

// UnitOfPort returns the entry of `folder` whose link leads to the same file as `device`,
// following links on both sides. When no entry leads there, or the folder is missing, it returns
// `port` as given.
TEST(UnitName, IsTheByIdLinkToThePortsDeviceElseThePortAsNamed) {
    test::TempFolder dir;
    fs::create_directories(dir.path() / "dev" / "serial" / "by-id");
    const std::string device = dir.file("dev/ttyUSB0");
    test::writeBytes(device, "");
    test::writeBytes(dir.file("dev/ttyUSB1"), "");
    const std::string byId = dir.file("dev/serial/by-id");
    // udev writes relative links.
    fs::create_symlink("../../ttyUSB1", byId + "/usb-FTDI_Other-if00-port0");
    fs::create_symlink("../../ttyUSB0", byId + "/usb-FTDI_Lift_A-if00-port0");
    const std::string comLink = dir.file("com1");
    // An absolute link to the device, for the case where the port's path is itself a link.
    fs::create_symlink(device, comLink);

    const struct {
        const char* name;
        std::string port, device, folder, expected;
    } cases[] = {
        {"the device", "COM1", device, byId, byId + "/usb-FTDI_Lift_A-if00-port0"},
        {"a link to the device", "COM1", comLink, byId, byId + "/usb-FTDI_Lift_A-if00-port0"},
        {"no link leads to it", "COM2", dir.file("com2-missing"), byId, "COM2"},
        {"no by-id folder", "/dev/ttyUSB0", device, dir.file("none"), "/dev/ttyUSB0"},
    };
    // In the last two cases the device path or the by-id folder does not exist, and the port name
    // comes back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnitOfPort(c.port, c.device, c.folder), c.expected);
    }
}

}  // namespace
}  // namespace zak::history
