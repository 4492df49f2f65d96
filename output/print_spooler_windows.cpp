// The Windows print spooler: OpenPrinterW, StartDocPrinterW with the "RAW"
// data type, WritePrinter, EndDocPrinter.
#include "output/print_spooler_windows.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "document/wide_text_windows.h"

namespace vuex {
namespace {

std::string defaultPrinterName() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return {};
  name.resize(wcsnlen(name.c_str(), name.size()));
  return narrow(name);
}

std::string printerNamedByPort(const std::string& port) {
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed, &count))
    return {};
  auto* printers = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  std::wstring wanted = widen(port);
  for (DWORD i = 0; i < count; ++i) {
    // A printer may list several ports, separated by commas.
    std::wstring ports = printers[i].pPortName ? printers[i].pPortName : L"";
    for (size_t start = 0; start <= ports.size();) {
      size_t end = ports.find(L',', start);
      if (end == std::wstring::npos) end = ports.size();
      std::wstring one = ports.substr(start, end - start);
      while (!one.empty() && one.front() == L' ') one.erase(0, 1);
      if (_wcsicmp(one.c_str(), wanted.c_str()) == 0) return narrow(printers[i].pPrinterName);
      start = end + 1;
    }
  }
  return {};
}

void* startRawJob(const std::string& printer, const std::string& documentName, std::string& reason) {
  std::wstring name = widen(printer);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) {
    reason = windowsErrorText(GetLastError());
    return nullptr;
  }
  std::wstring document = widen(documentName);
  wchar_t dataType[] = L"RAW";
  DOC_INFO_1W info{document.data(), nullptr, dataType};
  if (StartDocPrinterW(handle, 1, reinterpret_cast<BYTE*>(&info)) == 0) {
    reason = windowsErrorText(GetLastError());
    ClosePrinter(handle);
    return nullptr;
  }
  StartPagePrinter(handle);
  return handle;
}

bool writeRaw(void* job, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WritePrinter(static_cast<HANDLE>(job), const_cast<char*>(bytes.data()), chunk, &written) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool finishRawJob(void* job) {
  HANDLE handle = static_cast<HANDLE>(job);
  EndPagePrinter(handle);
  bool ok = EndDocPrinter(handle) != 0;
  ClosePrinter(handle);
  return ok;
}

void cancelRawJob(void* job) {
  HANDLE handle = static_cast<HANDLE>(job);
  AbortPrinter(handle);
  ClosePrinter(handle);
}

}  // namespace

PrintSpoolerCalls realPrintSpoolerCalls() {
  return {defaultPrinterName, printerNamedByPort, startRawJob, writeRaw, finishRawJob, cancelRawJob};
}

PrintSpoolerCalls& printSpoolerCalls() {
  static PrintSpoolerCalls calls = realPrintSpoolerCalls();
  return calls;
}

}  // namespace vuex
