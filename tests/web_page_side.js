// The page's side of the web platform files, for the unit tests under node:
// the program's own file is the module beside this script (web/loader.js
// names the program file it loaded), and the downloads and prints are kept
// for the tests to read back.
var vuexLoadedProgramPath = require("path").join(__dirname, "unit_tests.wasm");
var vuexTestPage = { downloads: [], printed: [] };
function vuexOfferDownload(name, bytes) {
  vuexTestPage.downloads.push({ name: name, bytes: Buffer.from(bytes).toString("latin1") });
}
function vuexPrintText(text) {
  vuexTestPage.printed.push(text);
}
