// Page eject: the three bytes to the printer port, and a failing port reported.
#include "output/printer_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fixtures/golden_screen.h"
#include "tests/fixtures/viewer_fixture.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

using testing::readAll;
using testing::ViewerFixture;

struct EjectTest : ::testing::Test {
  EjectTest() {
    fs::create_directories(dir);
    v.files.setPrintSpooler("");
    v.load(ViewerFixture::numberedLines(30));
    v.program.view.topLine = 4;
  }
  ~EjectTest() override { fs::remove_all(dir); }
  std::string presentedRow(int row) const {
    std::string text;
    for (int col = 1; col <= 80; ++col) text.push_back(static_cast<char>(v.terminal.lastPresented.at(row, col).ch));
    return text;
  }
  fs::path dir = fs::temp_directory_path() / ("vuex-eject-" + std::to_string(::getpid()));
  ViewerFixture v;
};

TEST_F(EjectTest, SendsFormFeedCarriageReturnLineFeedToTheDevice) {
  std::ofstream(dir / "lp0") << "";
  v.files.setDeviceHostPath("LPT1:", (dir / "lp0").string());
  std::string before = v.row(25);
  ejectPage(v.program);
  ejectPage(v.program);
  EXPECT_EQ(readAll(dir / "lp0"), "\f\r\n\f\r\n");
  EXPECT_EQ(v.row(25), before);  // nothing shown
  EXPECT_EQ(v.terminal.beeps, 0);
}

TEST_F(EjectTest, APortFileIsAppendedToWithoutPrinterStrings) {
  std::ofstream(dir / "port.prn") << "EARLIER";
  v.files.setDrive('C', dir.string());
  v.files.selectDrive("C");  // the host's current drive may be another
  v.program.settings.printerPort = "port.prn";
  v.program.settings.initNarrow = "<init>";
  v.program.settings.afterPart = "<after>";
  ejectPage(v.program);
  EXPECT_EQ(readAll(dir / "port.prn"), "EARLIER\f\r\n");
}

#ifndef _WIN32  // the spooler stands in as a shell script
// A slow spooler: once the wait lasts, the status row says that Esc stops
// it, and when the eject is taken the page is as it was.
TEST_F(EjectTest, AWaitForASlowSpoolerSaysEscStopsIt) {
  fs::path lp = dir / "lp";
  std::ofstream(lp) << "#!/bin/sh\nsleep 2\ncat > " + (dir / "job").string() + "\n";
  fs::permissions(lp, fs::perms::owner_all);
  v.files.setPrintSpooler(lp.string());
  v.drawPage();
  std::string before = v.row(25);
  ejectPage(v.program);
  EXPECT_EQ(readAll(dir / "job"), "\f\r\n");
  const std::vector<std::string>& shown = v.terminal.presentedStatusRows;
  std::string waiting = "Ejecting the page on LPT1: - waiting for the print spooler; Esc stops it";
  EXPECT_NE(std::find(shown.begin(), shown.end(), (waiting + std::string(80, ' ')).substr(0, 80)), shown.end());
  EXPECT_EQ(v.row(25), before);  // drawn again
  EXPECT_EQ(v.terminal.beeps, 0);
}
#endif

TEST_F(EjectTest, AFailingPortIsReportedAndThePageRedrawn) {
  struct Case {
    std::string port;
    std::string device;
    std::string message;
  } cases[] = {
#ifdef _WIN32
      {"LPT1:", "", "Cannot write LPT1: - No such device"},  // the Windows spooler is always there
#else
      {"LPT1:", "", "Cannot write LPT1: - no print spooler (lp) and no printer device"},
#endif
      {"LPT1:", "/dev/full", "Cannot write LPT1: - No space left on device"},
      {"", "", "No printer port is set"},
  };
  for (const Case& c : cases) {
    v.program.settings.printerPort = c.port;
    v.files.setDeviceHostPath("LPT1:", c.device);
    v.terminal.beeps = 0;
    v.terminal.presents = 0;
    ejectPage(v.program);
    EXPECT_EQ(v.terminal.beeps, 1) << c.message;
    EXPECT_EQ(presentedRow(25), (c.message + std::string(80, ' ')).substr(0, 80));  // shown while it waited
    EXPECT_EQ(v.program.view.topLine, 4);
    testing::expectScreen(v, "page_redrawn_after_a_printer_error");  // drawn again
  }
}

}  // namespace
}  // namespace vuex
