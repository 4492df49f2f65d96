// The page's loader, run before the program's runtime (emcc --pre-js). It
// takes the program file out of the page's payload element (base64 of a gzip
// stream), starts the wasm module at its head, puts the whole file into the
// memory file system at /vuex/NAME (NAME the page's own file name) and runs
// main with the command tail from the page address after "#". It also gives
// the program's downloads and prints to the browser, and shows in the page
// why a damaged page cannot start.

globalThis.vuexTest = globalThis.vuexTest || {};
vuexTest.exitStatus = null;
vuexTest.downloads = [];
vuexTest.printed = [];
vuexTest.errors = [];

// Where the program file lies in the memory file system (compat/host_calls_web.cpp reads it).
var vuexLoadedProgramPath = "";

var vuexLoader = (function () {
  const kProgramFolder = "/vuex";
  const kWorkingFolder = "/home/web_user";
  const kImageEndName = "vuex-image-end";

  function messageBox() {
    return document.getElementById("vuex-message");
  }

  // A message in the page under the screen, and for the tests.
  function show(text) {
    const box = messageBox();
    if (box) {
      box.textContent += (box.textContent ? "\n" : "") + text;
      box.hidden = false;
    }
  }

  function fail(text) {
    vuexTest.errors.push(text);
    show(text);
    console.error(text);
  }

  function decoded(text) {
    try {
      return decodeURIComponent(text);
    } catch (error) {
      return text;
    }
  }

  // The page's own file name, as the program's file name.
  function pageFileName() {
    const path = location.pathname || "";
    const name = decoded(path.substring(path.lastIndexOf("/") + 1));
    if (name === "" || name === "." || name === ".." || name.includes("/") || name.includes("\0")) return "vuex.html";
    return name;
  }

  // The command tail from the page address after "#". Only blanks separate
  // arguments, and an address has none unless typed as %20, so an option's
  // "/" after another character starts a new argument: #/MONO/200 is
  // "/MONO /200".
  function commandTail() {
    return decoded((location.hash || "").replace(/^#/, "")).replace(/([^ ])\//g, "$1 /");
  }

  // Standard base64 with "=" padding, ASCII whitespace anywhere, as atob
  // and data: addresses read it.
  function isBase64(text) {
    return /^[A-Za-z0-9+/\t\n\f\r ]*(=[\t\n\f\r ]*){0,2}$/.test(text);
  }

  // An unsigned LEB128 number at offset: [value, offset after it], or null.
  function leb128(bytes, offset) {
    let value = 0;
    for (let shift = 0; shift < 35 && offset < bytes.length; shift += 7) {
      const byte = bytes[offset++];
      value += (byte & 0x7f) * 2 ** shift;
      if ((byte & 0x80) === 0) return [value, offset];
    }
    return null;
  }

  // Where the wasm module ends: right after its custom section named
  // vuex-image-end; -1 when the module has no such section or is damaged.
  function imageEnd(bytes) {
    const magic = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
    if (bytes.length < 8 || magic.some((byte, i) => bytes[i] !== byte)) return -1;
    let at = 8;
    while (at < bytes.length) {
      const id = bytes[at];
      const size = leb128(bytes, at + 1);
      if (size === null || size[1] + size[0] > bytes.length) return -1;
      const end = size[1] + size[0];
      if (id === 0) {
        const name = leb128(bytes, size[1]);
        if (name !== null && name[1] + name[0] === end && name[0] === kImageEndName.length &&
            new TextDecoder().decode(bytes.subarray(name[1], end)) === kImageEndName)
          return end;
      }
      at = end;
    }
    return -1;
  }

  // The program file from the payload element; throws with the message to
  // show. The browser decodes the base64 (as a data: address) and unpacks the
  // gzip stream while it reads it.
  async function programFile() {
    const element = document.getElementById("vuex-program");
    if (!element) throw new Error("This page holds no VUEX program: its program element is missing.");
    const text = element.textContent;
    const notBase64 = "This page is damaged: its program is not valid base64 text.";
    if (!isBase64(text)) throw new Error(notBase64);
    if (typeof DecompressionStream !== "function")
      throw new Error("This browser cannot unpack the page (it has no DecompressionStream); open it in a current browser.");
    let packed;
    try {
      packed = await fetch("data:application/octet-stream;base64," + text);
    } catch (error) {
      throw new Error(notBase64);
    }
    try {
      const stream = packed.body.pipeThrough(new DecompressionStream("gzip"));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (error) {
      throw new Error("This page is damaged: its program does not unpack (its gzip stream is cut short or damaged).");
    }
  }

  const program = programFile();
  let programBytes = null;

  // The module comes from the page, not from a file beside it.
  Module.instantiateWasm = function (imports, receiveInstance) {
    program
      .then((file) => {
        programBytes = file;
        const end = imageEnd(file);
        if (end < 0) throw new Error("This page is damaged: its program has no intact wasm module.");
        return WebAssembly.instantiate(file.subarray(0, end), imports).catch((error) => {
          throw new Error("This page is damaged: its program does not start (" + error.message + ").");
        });
      })
      .then((result) => receiveInstance(result.instance, result.module))
      .catch((error) => fail(error.message));
    return {};
  };

  // Before main: the whole program file where the program looks for itself,
  // and an empty working folder.
  Module.preRun = [
    function () {
      vuexLoadedProgramPath = kProgramFolder + "/" + pageFileName();
      FS.mkdirTree(kProgramFolder);
      FS.writeFile(vuexLoadedProgramPath, programBytes);
      FS.mkdirTree(kWorkingFolder);
      FS.chdir(kWorkingFolder);
    },
  ];

  const tail = commandTail();
  Module.arguments = tail === "" ? [] : [tail];
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    show(text);
    console.error(text);
  };
  Module.onExit = (status) => {
    vuexTest.exitStatus = status;
  };
  Module.onAbort = (reason) => {
    fail("VUEX stopped: " + reason);
  };
  // The program ends through exit, which unwinds the runtime with an
  // ExitStatus; after a wait for input nothing catches it but the page.
  addEventListener("unhandledrejection", (event) => {
    if (event.reason instanceof ExitStatus) event.preventDefault();
  });
  addEventListener("error", (event) => {
    if (event.error instanceof ExitStatus) event.preventDefault();
  });

  return { fail: fail };
})();

// A file the program wrote, offered as a download of all its bytes.
function vuexOfferDownload(name, bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  vuexTest.downloads.push({ name: name, base64: btoa(binary) });
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The lines of a print, handed to the browser's print; a form feed starts a new page.
function vuexPrintText(text) {
  vuexTest.printed.push(text);
  let sheet = document.getElementById("vuex-print");
  if (!sheet) {
    sheet = document.createElement("div");
    sheet.id = "vuex-print";
    document.body.appendChild(sheet);
  }
  sheet.replaceChildren();
  for (const page of text.split("\f")) {
    const pre = document.createElement("pre");
    pre.textContent = page;
    sheet.appendChild(pre);
  }
  setTimeout(() => window.print(), 0);
}
