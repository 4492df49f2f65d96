// The page's terminal: the PC screen drawn into the canvas #vuex-screen from
// the program's cells (8x16 glyph bitmaps in the VGA palette, scaled to the
// window in whole device pixels), and the page's keys, mouse, wheel and touch
// turned into the Windows console's key and mouse records, which the program
// decodes as the console's (viewer/windows_console_keys.h). The program waits
// for them on a promise (viewer/host_terminal_web.cpp). The pure parts (key
// records, layout, rows, wheel and swipe steps, cell painting, the input
// queue) take no page objects, so that node runs their tests.
var VuexTerminal = (function () {
  'use strict';

  const COLS = 80, CELL_W = 8, CELL_H = 16;
  // Blink as the VGA shows it: 16 frames on, 16 off at 70 frames a second.
  const BLINK_MS = 229;
  // A long computation yields to the page when it polls this long after the last wait.
  const YIELD_MS = 30;

  // The console's numbers (windows_console_keys.h).
  const RIGHT_ALT = 0x01, LEFT_ALT = 0x02, RIGHT_CTRL = 0x04, LEFT_CTRL = 0x08, SHIFT = 0x10;
  const MOUSE_MOVED = 0x01, MOUSE_WHEELED = 0x04;
  const WHEEL_DELTA = 120;
  const RECORD_KEY = 1, RECORD_MOUSE = 2, RECORD_RESIZE = 3;

  // Virtual keys by KeyboardEvent.key and .code, for events that carry no keyCode.
  const VK_BY_KEY = {
    Backspace: 8, Tab: 9, Clear: 12, Enter: 13, Shift: 16, Control: 17, Alt: 18, AltGraph: 18, Pause: 19,
    CapsLock: 20, Escape: 27, ' ': 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37,
    ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, Meta: 91, OS: 91, ContextMenu: 93,
    NumLock: 144, ScrollLock: 145,
  };
  for (let n = 1; n <= 12; ++n) VK_BY_KEY['F' + n] = 111 + n;
  const MODIFIER_VKS = new Set([16, 17, 18, 20, 91, 92, 144, 145]);

  function virtualKeyOf(e) {
    if (e.keyCode) return e.keyCode;
    if (VK_BY_KEY[e.key] !== undefined) return VK_BY_KEY[e.key];
    const code = e.code || '';
    let m;
    if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Numpad([0-9])$/.exec(code))) return 96 + Number(m[1]);
    if (e.key && e.key.length === 1) {
      const c = e.key.toUpperCase().charCodeAt(0);
      if ((c >= 65 && c <= 90) || (c >= 48 && c <= 57)) return c;
    }
    return 0;
  }

  // The console's control key state of an event. AltGr is right Alt with
  // left Ctrl, as the console reports it; which Alt or Ctrl is held comes
  // from the keys seen going down (held: {altRight, ctrlRight}).
  function controlKeysOf(e, held) {
    let keys = e.shiftKey ? SHIFT : 0;
    const altGraph = typeof e.getModifierState === 'function' && e.getModifierState('AltGraph');
    if (altGraph) return keys | RIGHT_ALT | LEFT_CTRL;
    if (e.altKey) keys |= held && held.altRight ? RIGHT_ALT : LEFT_ALT;
    if (e.ctrlKey) keys |= held && held.ctrlRight ? RIGHT_CTRL : LEFT_CTRL;
    return keys;
  }

  // The character a console gives with Ctrl held (not AltGr): the control
  // codes of the letters and of [ \ ] ^ _, 0 for Ctrl-@ and whatever else.
  function controlCharacter(vk, key) {
    if (vk >= 65 && vk <= 90) return vk - 64;
    const byKey = { '[': 27, '\\': 28, ']': 29, '^': 30, '6': 30, '_': 31, '-': 31 };
    return byKey[key] || 0;
  }

  const CHARACTER_OF_NAMED = { Enter: 13, Tab: 9, Backspace: 8, Escape: 27 };

  // The record's character: one UTF-16 unit (a character beyond the BMP
  // gives its first half, which the decoder drops), Ctrl applied, 0 for
  // keys that type nothing.
  function characterOf(e, vk, controlKeys) {
    const ctrl = (controlKeys & (LEFT_CTRL | RIGHT_CTRL)) !== 0;
    const altGr = (controlKeys & RIGHT_ALT) !== 0 && (controlKeys & LEFT_CTRL) !== 0;
    const key = e.key || '';
    if (ctrl && !altGr) {
      if (key === 'Enter') return 10;
      if (CHARACTER_OF_NAMED[key] !== undefined) return CHARACTER_OF_NAMED[key];
      return controlCharacter(vk, key);
    }
    if (CHARACTER_OF_NAMED[key] !== undefined) return CHARACTER_OF_NAMED[key];
    if (key.length >= 1 && [...key].length === 1) return key.charCodeAt(0);
    return 0;
  }

  // A KeyboardEvent (down or up) as a console key record
  // [RECORD_KEY, keyDown, virtualKey, character, controlKeys, repeatCount],
  // or null for what is no key of the viewer's: text being composed, dead
  // keys, and keys with the Command/Windows key held (the browser's and
  // the system's own shortcuts).
  function keyRecord(e, down, held) {
    if (e.isComposing || e.keyCode === 229 || e.key === 'Dead' || e.metaKey) return null;
    const vk = virtualKeyOf(e);
    if (vk === 0) return null;
    const controlKeys = controlKeysOf(e, held);
    const character = MODIFIER_VKS.has(vk) ? 0 : characterOf(e, vk, controlKeys);
    return [RECORD_KEY, down ? 1 : 0, vk, character, controlKeys, 1];
  }

  // The Ctrl keys the viewer has a use for: Ctrl-F and Ctrl-P (page eject)
  // and Ctrl-@ among the characters; Ctrl with a named key (Ctrl-Right,
  // Ctrl-PgDn) is the viewer's too.
  const VIEWER_CTRL_CHARACTER_VKS = new Set([70, 80, 50, 32]);

  // Keys the browser keeps, not passed to the viewer: reload, full screen
  // and developer tools (F5, F11, F12), the Command/Windows key's, and Ctrl
  // with a character the viewer has no use for (Ctrl-R, Ctrl-S to save the
  // page, Ctrl-L, Ctrl-D, Ctrl-+ to zoom, ...). Alt with anything is the
  // viewer's, so that Alt-D and Alt-E open no browser menu and Alt-Left
  // does not leave the page.
  function browserKeeps(e) {
    if (e.metaKey) return true;
    if (!e.altKey && (e.key === 'F5' || e.key === 'F11' || e.key === 'F12')) return true;
    if (!e.ctrlKey || e.altKey) return false;
    if (typeof e.getModifierState === 'function' && e.getModifierState('AltGraph')) return false;
    const character = e.key && [...e.key].length === 1;
    return character && !VIEWER_CTRL_CHARACTER_VKS.has(virtualKeyOf(e));
  }

  // The rows of the PC screen a window allows, as a terminal of its size
  // would: one row for every 16 CSS pixels of height at the smallest scale
  // (one CSS pixel a glyph pixel), when 80 columns (640 pixels) fit across;
  // a narrower window holds the normal screen, scaled down.
  function rowsForWindow(width, height) {
    if (width < COLS * CELL_W) return 25;
    return Math.max(1, Math.floor(height / CELL_H));
  }

  // Where the canvas goes in a window of width x height CSS pixels: its
  // backing store in device pixels, a whole number of device pixels per glyph
  // pixel, centred on a device pixel; a window smaller than one device pixel
  // a glyph pixel shows the screen shrunk to fit, smoothed.
  function layout(width, height, dpr, rows) {
    const w = COLS * CELL_W, h = rows * CELL_H;
    const deviceW = Math.floor(width * dpr), deviceH = Math.floor(height * dpr);
    const scale = Math.floor(Math.min(deviceW / w, deviceH / h));
    if (scale >= 1) {
      const canvasW = w * scale, canvasH = h * scale;
      return {
        scale, smooth: false, canvasW, canvasH, cssW: canvasW / dpr, cssH: canvasH / dpr,
        left: Math.floor((deviceW - canvasW) / 2) / dpr, top: Math.floor((deviceH - canvasH) / 2) / dpr,
      };
    }
    const fit = Math.max(Math.min(deviceW / w, deviceH / h), 0.01);
    const cssW = (w * fit) / dpr, cssH = (h * fit) / dpr;
    return {
      scale: fit, smooth: true, canvasW: w, canvasH: h, cssW, cssH,
      left: Math.max(0, (width - cssW) / 2), top: Math.max(0, (height - cssH) / 2),
    };
  }

  // The cell (from 0) under a point of the canvas box, clamped to the screen.
  function cellAt(x, y, box, rows) {
    const col = Math.floor(((x - box.left) / box.width) * COLS);
    const row = Math.floor(((y - box.top) / box.height) * rows);
    return { x: Math.min(Math.max(col, 0), COLS - 1), y: Math.min(Math.max(row, 0), rows - 1) };
  }

  // Wheel events to wheel steps (+1 up, -1 down): a mouse wheel's notch is
  // one step whatever its size; small deltas (touchpads) add up, one step
  // per 50 pixels or per line.
  class WheelSteps {
    constructor() { this.sum = 0; }
    take(deltaY, deltaMode) {
      const pixels = deltaMode === 1 ? deltaY * 50 : deltaMode === 2 ? deltaY * 400 : deltaY;
      if (Math.abs(pixels) >= 50 && Math.sign(pixels) !== Math.sign(this.sum)) this.sum = 0;
      this.sum += Math.abs(pixels) >= 50 ? Math.sign(pixels) * 50 : pixels;
      const steps = Math.trunc(this.sum / 50);
      this.sum -= steps * 50;
      return steps === 0 ? 0 : -steps;  // the page's positive delta is down, the console's positive step up
    }
  }

  // A touch from its start to its end: a tap (short and still) is a click
  // at its cell; moving up or down scrolls a line for every row moved, as
  // the finger drags the text (up shows the lines below).
  class TouchTracker {
    constructor() { this.active = false; }
    start(x, y, time) {
      Object.assign(this, { active: true, x0: x, y0: y, t0: time, lastY: y, moved: false });
    }
    // Lines to scroll for a move: > 0 down the document (Down keys), < 0 up.
    move(x, y, rowHeight) {
      if (!this.active) return 0;
      if (Math.abs(y - this.y0) > 10 || Math.abs(x - this.x0) > 10) this.moved = true;
      if (!this.moved) return 0;
      const lines = Math.trunc((this.lastY - y) / rowHeight);
      this.lastY -= lines * rowHeight;
      return lines;
    }
    // True when the touch was a tap.
    end(time) {
      const tap = this.active && !this.moved && time - this.t0 < 500;
      this.active = false;
      return tap;
    }
  }

  // The input records waiting for the program, and the one wait that may be
  // pending on them (there is one program stack: Asyncify suspends it).
  class InputQueue {
    constructor() { this.records = []; this.waiter = null; this.timer = null; this.open = true; }
    push(record) {
      if (!this.open) return;
      if (record[0] === RECORD_RESIZE && this.records.some((r) => r[0] === RECORD_RESIZE)) return;
      this.records.push(record);
      this.wake(1);
    }
    take() { return this.records.length ? this.records.shift() : null; }
    // Resolves with 1 when a record is waiting, 0 after timeoutMs (-1: none).
    wait(timeoutMs) {
      if (this.records.length) return Promise.resolve(1);
      return new Promise((resolve) => {
        this.waiter = resolve;
        if (timeoutMs >= 0) this.timer = setTimeout(() => this.wake(0), timeoutMs);
      });
    }
    wake(result) {
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = null;
      const waiter = this.waiter;
      this.waiter = null;
      if (waiter) waiter(result);
    }
    close() { this.open = false; this.records = []; }
  }

  // The VGA palette as 32-bit pixels in the byte order of ImageData (RGBA in memory).
  function pixelPalette(rgb) {
    const little = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
    return rgb.map((c) => {
      const r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      return (little ? ((255 << 24) | (b << 16) | (g << 8) | r) : ((r << 24) | (g << 16) | (b << 8) | 255)) >>> 0;
    });
  }

  // The look of a cell's attribute byte as the Linux build shows it:
  // foreground in bits 0-3, background in bits 4-6, bit 7 blinks the
  // foreground (shown as the background while blinked off).
  function cellColours(attr, blinkOff) {
    const fg = attr & 15, bg = (attr >> 4) & 7;
    return { fg: (attr & 0x80) && blinkOff ? bg : fg, bg };
  }

  // Paints one cell into pixels (a Uint32Array 640 wide) from its bitmap.
  function paintCell(pixels, row, col, bitmap, fgPixel, bgPixel) {
    let at = row * CELL_H * COLS * CELL_W + col * CELL_W;
    for (let y = 0; y < CELL_H; ++y, at += COLS * CELL_W) {
      const bits = bitmap[y];
      for (let x = 0; x < CELL_W; ++x) pixels[at + x] = bits & (0x80 >> x) ? fgPixel : bgPixel;
    }
  }

  // The screen as the program last presented it, painted into 32-bit pixels:
  // only the cells that changed, the blinking ones when the blink turns.
  class ScreenPainter {
    constructor(font, palette) {
      this.font = font;  // 256 bitmaps of 16 bytes
      this.palette = pixelPalette(palette);
      this.rows = 0;
      this.cells = new Uint8Array(0);  // character, attribute per cell
      this.glyphs = new Map();         // code -> 16-byte bitmap
      this.blinkOff = false;
      this.pixels = null;
    }
    bitmapOf(ch) { return this.glyphs.get(ch) || this.font[ch]; }
    // New cells; gives the rows [first, last] that were repainted, or null.
    show(rows, cells, glyphs) {
      const all = rows !== this.rows || !sameGlyphs(glyphs, this.glyphs);
      if (rows !== this.rows) this.pixels = new Uint32Array(COLS * CELL_W * rows * CELL_H);
      const old = this.cells;
      this.rows = rows;
      this.cells = cells;
      this.glyphs = glyphs;
      return this.paint((i) => all || old[i] !== cells[i] || old[i + 1] !== cells[i + 1]);
    }
    hasBlink() {
      for (let i = 1; i < this.cells.length; i += 2) if (this.cells[i] & 0x80) return true;
      return false;
    }
    turnBlink() {
      this.blinkOff = !this.blinkOff;
      return this.paint((i) => (this.cells[i + 1] & 0x80) !== 0);
    }
    paint(changed) {
      let first = -1, last = -1;
      for (let i = 0; i < this.cells.length; i += 2) {
        if (!changed(i)) continue;
        const cell = i / 2, row = Math.floor(cell / COLS), col = cell % COLS;
        const { fg, bg } = cellColours(this.cells[i + 1], this.blinkOff);
        paintCell(this.pixels, row, col, this.bitmapOf(this.cells[i]), this.palette[fg], this.palette[bg]);
        if (first < 0) first = row;
        last = row;
      }
      return first < 0 ? null : [first, last];
    }
  }

  function sameGlyphs(a, b) {
    if (a.size !== b.size) return false;
    // (no destructuring in for-of: emscripten 3.1.6's minifier drops it)
    for (const code of a.keys()) {
      const bitmap = a.get(code), other = b.get(code);
      if (!other || other.some((v, i) => v !== bitmap[i])) return false;
    }
    return true;
  }

  // What the page shows, for tests: text as Unicode (each byte's code page
  // 437 glyph), attributes as bytes, and the codes whose glyph the program
  // redefined (the page draws their bitmaps; a text terminal shows the
  // nearest block element).
  function cellsReport(rows, cells, unicode, glyphs = new Map()) {
    const text = [], attrs = [];
    for (let r = 0; r < rows; ++r) {
      let line = '';
      const lineAttrs = [];
      for (let c = 0; c < COLS; ++c) {
        const i = (r * COLS + c) * 2;
        line += String.fromCodePoint(unicode[cells[i]]);
        lineAttrs.push(cells[i + 1]);
      }
      text.push(line);
      attrs.push(lineAttrs);
    }
    return { rows, cols: COLS, text, attrs, redefined: Array.from(glyphs.keys()).sort((a, b) => a - b) };
  }

  // ---- the page ----

  const queue = new InputQueue();
  const test = (globalThis.vuexTest = globalThis.vuexTest || {});
  test.presents = 0;
  test.cells = () => ({ rows: 0, cols: COLS, text: [], attrs: [] });

  const page = {
    painter: null, unicode: null, canvas: null, native: null, context: null, nativeContext: null,
    motion: false, held: { altRight: false, ctrlRight: false }, lastCell: null,
    wheel: new WheelSteps(), touch: new TouchTracker(), blinkTimer: null, lastYield: 0, audio: null,
  };

  function now() { return typeof performance !== 'undefined' ? performance.now() : Date.now(); }

  function screenCanvas() {
    let canvas = document.getElementById('vuex-screen');
    if (!canvas) {
      canvas = document.createElement('canvas');
      canvas.id = 'vuex-screen';
      document.body.appendChild(canvas);
    }
    return canvas;
  }

  // Sizes and places the canvas for the window and the screen's rows, once there is a screen.
  function place() {
    if (!page.painter.pixels) return;
    const rows = page.painter.rows || 25;
    const dpr = window.devicePixelRatio || 1;
    const at = layout(window.innerWidth, window.innerHeight, dpr, rows);
    const canvas = page.canvas;
    if (canvas.width !== at.canvasW || canvas.height !== at.canvasH) {
      canvas.width = at.canvasW;
      canvas.height = at.canvasH;
    }
    Object.assign(canvas.style, {
      position: 'fixed', left: at.left + 'px', top: at.top + 'px', width: at.cssW + 'px', height: at.cssH + 'px',
      imageRendering: at.smooth ? 'auto' : 'pixelated', display: 'block', outline: 'none', visibility: 'visible',
    });
    copyToCanvas(0, rows - 1);
  }

  function copyToCanvas(firstRow, lastRow) {
    const painter = page.painter;
    if (!painter.pixels) return;
    const w = COLS * CELL_W, h = painter.rows * CELL_H;
    if (page.native.width !== w || page.native.height !== h) {
      page.native.width = w;
      page.native.height = h;
    }
    const image = new ImageData(new Uint8ClampedArray(painter.pixels.buffer), w, h);
    page.nativeContext.putImageData(image, 0, 0, 0, firstRow * CELL_H, w, (lastRow - firstRow + 1) * CELL_H);
    page.context.imageSmoothingEnabled = page.canvas.width < w;
    page.context.drawImage(page.native, 0, 0, page.canvas.width, page.canvas.height);
  }

  // A blink timer runs only while a blinking cell shows.
  function keepBlinking() {
    const wanted = page.painter.hasBlink();
    if (wanted && page.blinkTimer === null) {
      page.blinkTimer = setInterval(() => {
        const rows = page.painter.turnBlink();
        if (rows) copyToCanvas(rows[0], rows[1]);
      }, BLINK_MS);
    } else if (!wanted && page.blinkTimer !== null) {
      clearInterval(page.blinkTimer);
      page.blinkTimer = null;
      if (page.painter.blinkOff) page.painter.turnBlink();
    }
  }

  function mouseRecord(e, flags, buttons, cell) {
    return [RECORD_MOUSE, cell.x, cell.y, buttons >>> 0, controlKeysOf(e, page.held), flags];
  }

  function cellOfEvent(e) {
    const box = page.canvas.getBoundingClientRect();
    return cellAt(e.clientX, e.clientY, box, page.painter.rows || 25);
  }

  function onKey(e, down) {
    if (e.code === 'AltRight') page.held.altRight = down;
    if (e.code === 'ControlRight') page.held.ctrlRight = down;
    if (!queue.open || browserKeeps(e)) return;
    e.preventDefault();
    const record = keyRecord(e, down, page.held);
    if (record) queue.push(record);
  }

  function onMouseButton(e) {
    if (!queue.open) return;
    e.preventDefault();
    queue.push(mouseRecord(e, 0, e.buttons & 3, cellOfEvent(e)));
  }

  function onMouseMove(e) {
    const cell = cellOfEvent(e);
    if (page.lastCell && page.lastCell.x === cell.x && page.lastCell.y === cell.y) return;
    page.lastCell = cell;
    if (page.motion) queue.push(mouseRecord(e, MOUSE_MOVED, e.buttons & 3, cell));
  }

  function onWheel(e) {
    if (!queue.open || e.ctrlKey) return;  // Ctrl and the wheel zoom the page
    e.preventDefault();
    const steps = page.wheel.take(e.deltaY, e.deltaMode);
    const cell = cellOfEvent(e);
    for (let i = 0; i < Math.abs(steps); ++i)
      queue.push(mouseRecord(e, MOUSE_WHEELED, ((Math.sign(steps) * WHEEL_DELTA) & 0xffff) << 16, cell));
  }

  function arrowKey(vk) { return [RECORD_KEY, 1, vk, 0, 0, 1]; }

  // One finger taps and drags; two or more are the browser's (pinch zoom).
  function onTouch(e, phase) {
    if (!queue.open) return;
    if (e.touches.length > 1) {
      page.touch.end(Infinity);
      return;
    }
    e.preventDefault();
    const t = e.changedTouches[0];
    if (!t) return;
    if (phase === 'start') return page.touch.start(t.clientX, t.clientY, now());
    if (phase === 'move') {
      const rowHeight = page.canvas.getBoundingClientRect().height / (page.painter.rows || 25);
      const lines = page.touch.move(t.clientX, t.clientY, Math.max(rowHeight, 1));
      for (let i = 0; i < Math.abs(lines); ++i) queue.push(arrowKey(lines > 0 ? 40 : 38));
      return;
    }
    if (page.touch.end(now())) {
      const cell = cellAt(page.touch.x0, page.touch.y0, page.canvas.getBoundingClientRect(), page.painter.rows || 25);
      const none = { shiftKey: false, altKey: false, ctrlKey: false };
      queue.push(mouseRecord(none, 0, 1, cell));
      queue.push(mouseRecord(none, 0, 0, cell));
    }
  }

  function onResize() {
    place();
    queue.push([RECORD_RESIZE]);
  }

  // A device pixel ratio that changes without a resize (the window moved to
  // another screen) places the canvas anew.
  function watchPixelRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    const again = () => { place(); watchPixelRatio(); };
    if (query.addEventListener) query.addEventListener('change', again, { once: true });
  }

  function listen() {
    window.addEventListener('keydown', (e) => onKey(e, true));
    window.addEventListener('keyup', (e) => onKey(e, false));
    const canvas = page.canvas;
    canvas.addEventListener('mousedown', onMouseButton);
    window.addEventListener('mouseup', onMouseButton);
    window.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('contextmenu', (e) => queue.open && e.preventDefault());
    window.addEventListener('wheel', onWheel, { passive: false });
    canvas.addEventListener('touchstart', (e) => onTouch(e, 'start'), { passive: false });
    canvas.addEventListener('touchmove', (e) => onTouch(e, 'move'), { passive: false });
    canvas.addEventListener('touchend', (e) => onTouch(e, 'end'), { passive: false });
    canvas.addEventListener('touchcancel', () => page.touch.end(Infinity));
    window.addEventListener('resize', onResize);
    watchPixelRatio();
  }

  const api = {
    // The font (256 x 16 bytes), the Unicode code point of every byte and the
    // 16 colours as 0xRRGGBB, from the program.
    start(font, unicode, palette) {
      const bitmaps = [];
      for (let c = 0; c < 256; ++c) bitmaps.push(font.subarray(c * CELL_H, (c + 1) * CELL_H));
      page.painter = new ScreenPainter(bitmaps, Array.from(palette));
      page.unicode = unicode;
      page.lastYield = now();
      test.cells = () => cellsReport(page.painter.rows, page.painter.cells, page.unicode, page.painter.glyphs);
      if (typeof document === 'undefined') return;
      page.canvas = screenCanvas();
      // Nothing shows until the program presents its first screen (a message alone stays in view).
      Object.assign(page.canvas.style, { visibility: 'hidden', outline: 'none' });
      page.context = page.canvas.getContext('2d');
      page.native = document.createElement('canvas');
      page.nativeContext = page.native.getContext('2d');
      document.body.style.margin = '0';
      document.body.style.overflow = 'hidden';
      if (!document.body.style.background) document.body.style.background = '#000';
      listen();
      page.canvas.tabIndex = 0;
      page.canvas.focus();
    },
    // Cells: two bytes each (character, attribute), row by row; glyphs: Map code -> 16 bytes.
    present(rows, cells, glyphs) {
      test.presents += 1;
      const newRows = rows !== page.painter.rows;
      const changed = page.painter.show(rows, cells, glyphs);
      if (page.canvas) {
        if (newRows) place();
        else if (changed) copyToCanvas(changed[0], changed[1]);
        keepBlinking();
      }
    },
    takeRecord() { return queue.take(); },
    waitForInput(timeoutMs) {
      return queue.wait(timeoutMs).then((result) => {
        page.lastYield = now();
        return result;
      });
    },
    // True when a poll has run so long since the last wait that the page should get a turn.
    dueToYield() { return now() - page.lastYield >= YIELD_MS; },
    // Lets the browser run its tasks (input, painting) once, then goes on.
    yieldNow() {
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          channel.port1.close();
          page.lastYield = now();
          resolve();
        };
        channel.port2.postMessage(0);
      });
    },
    setMotion(on) { page.motion = on; },
    availableRows() {
      if (typeof window === 'undefined') return 25;
      return rowsForWindow(window.innerWidth, window.innerHeight);
    },
    // A short beep; where the page cannot play sound, the screen flashes.
    beep() {
      const Audio = globalThis.AudioContext || globalThis.webkitAudioContext;
      try {
        if (!page.audio && Audio) page.audio = new Audio();
        const audio = page.audio;
        if (audio && audio.state !== 'suspended') {
          const tone = audio.createOscillator(), gain = audio.createGain();
          tone.type = 'square';
          tone.frequency.value = 800;
          gain.gain.value = 0.08;
          tone.connect(gain).connect(audio.destination);
          tone.start();
          tone.stop(audio.currentTime + 0.12);
          return;
        }
        if (audio) audio.resume();
      } catch (error) {
        // no sound: the flash below stands for it
      }
      if (page.canvas && page.canvas.animate)
        page.canvas.animate([{ filter: 'invert(1)' }, { filter: 'none' }], { duration: 120 });
    },
    // The program is done with the screen: it stays as it is, and the page's
    // keys and mouse are the browser's again.
    stopInput() {
      queue.close();
      page.motion = false;
    },
    // For tests under node.
    pure: {
      keyRecord, browserKeeps, rowsForWindow, layout, cellAt, WheelSteps, TouchTracker, InputQueue,
      ScreenPainter, cellColours, cellsReport, pixelPalette, controlKeysOf,
    },
  };
  return api;
})();

if (typeof module !== 'undefined' && typeof Module === 'undefined') module.exports = VuexTerminal;
