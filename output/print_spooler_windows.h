// The calls that hand RAW bytes to the Windows print spooler, behind one
// table so that tests can stand in for the spooler and check the bytes.
#pragma once

#include <string>
#include <string_view>

namespace vuex {

struct PrintSpoolerCalls {
  // The default printer's name; empty when there is none.
  std::string (*defaultPrinter)();
  // The name of a printer whose port is port ("LPT2:"); empty when none is.
  std::string (*printerOnPort)(const std::string& port);
  // A RAW job on the named printer, started; nullptr (and the reason) when that fails.
  void* (*startJob)(const std::string& printer, const std::string& documentName, std::string& reason);
  bool (*write)(void* job, std::string_view bytes);
  // Ends the job: true when the spooler took it.
  bool (*finish)(void* job);
  // Drops the job unprinted.
  void (*cancel)(void* job);
};

// The calls in use; the real spooler unless a test set others.
PrintSpoolerCalls& printSpoolerCalls();
PrintSpoolerCalls realPrintSpoolerCalls();

}  // namespace vuex
